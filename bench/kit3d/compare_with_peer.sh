#!/bin/sh
# Runs the peer measurement (Mesa's llvmpipe in the application thread, its fastest setting
# here) and the kit's torus benchmark on each vector target in turn, round after round, at
# 200, 1000 and 5000 triangles, all pinned to the same core, and prints each run's figure and,
# for each target and size, the best of each program over all rounds and their ratio. On a
# shared machine another tenant's load only ever slows a run down, so the best of many short
# interleaved runs is the steadiest estimate of either program's own speed.
# Usage: [TARGETS="SSE4 AVX2 AVX3"] compare_with_peer.sh <kit3d_bench> <peer_osmesa> [rounds] [core] [sizes]
#   TARGETS: the kit's vector targets to measure, by the vector library's names, or `none`
#            for its one-at-a-time paths; by default every target this processor has
#   rounds: 10; core: the one to pin every run to (taskset), 2; sizes: "200 1000 5000"
# The peer is built from ../shared/bench/peer-osmesa against Debian's libosmesa6-dev (its
# build.sh; where that folder is read-only, the same cc line with -o elsewhere).
set -eu
kit="$1"
peer="$2"
rounds="${3:-10}"
core="${4:-2}"
sizes="${5:-200 1000 5000}"
command -v taskset >/dev/null 2>&1 || { echo "compare_with_peer.sh: taskset (util-linux) is needed" >&2; exit 1; }
# The processor's targets, as the benchmark names them (BM_TorusFrame/AVX2/200).
here=$("$kit" --benchmark_list_tests | sed -n 's|^BM_TorusFrame/\([A-Za-z0-9_]*\)/[0-9]*$|\1|p' | uniq)
targets="${TARGETS:-$here}"
if [ -z "$targets" ]; then
    echo "compare_with_peer.sh: this processor has no vector target; TARGETS=none measures the one-at-a-time paths" >&2
    exit 1
fi
for target in $targets; do
    if [ "$target" != none ] && ! printf '%s\n' $here | grep -qx "$target"; then
        echo "compare_with_peer.sh: this processor has no target $target (it has: $(echo $here))" >&2
        exit 1
    fi
done
results=$(mktemp)
trap 'rm -f "$results"' EXIT
round=1
while [ "$round" -le "$rounds" ]; do
    for size in $sizes; do
        # Frames enough for about half a second of the peer at each size.
        frames=$((400000 / size))
        p=$(GALLIUM_DRIVER=llvmpipe LP_NUM_THREADS=0 taskset -c "$core" "$peer" --tris "$size" --frames "$frames" |
            sed -n 's/.*us_per_frame=\([0-9.]*\).*/\1/p')
        for target in $targets; do
            name="BM_TorusFrame/$target/$size"
            [ "$target" = none ] && name="BM_TorusFrameWithoutLanes/$size"
            k=$(taskset -c "$core" "$kit" --benchmark_filter="^$name\$" --benchmark_min_time=0.3 \
                    --benchmark_format=csv 2>/dev/null | awk -F, -v name="\"$name\"" '$1 == name { print $3 }')
            if [ -z "$k" ] || [ -z "$p" ]; then
                echo "compare_with_peer.sh: no figure from a run at $size triangles (kit $target '$k', peer '$p')" >&2
                exit 1
            fi
            echo "round $round, $size triangles, target $target: kit $k us/frame, llvmpipe (LP_NUM_THREADS=0) $p us/frame" |
                tee -a "$results"
        done
    done
    round=$((round + 1))
done
# Per target, then per size: the best of each program.
awk '{ size = $3; target = $6; sub(":", "", target); k = $8; p = $12
       key = target " " size
       if (!(target in seen)) { seen[target] = 1; order[++targets] = target }
       sizes[size] = 1
       if (!(key in best_kit) || k < best_kit[key]) best_kit[key] = k
       if (!(key in best_peer) || p < best_peer[key]) best_peer[key] = p }
     END { n = 0
           for (s in sizes) by_size[++n] = s + 0
           for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (by_size[j] < by_size[i]) { t = by_size[i]; by_size[i] = by_size[j]; by_size[j] = t }
           for (t = 1; t <= targets; t++) for (i = 1; i <= n; i++) {
               key = order[t] " " by_size[i]
               printf "target %s: best of each at %d triangles: kit %.1f us/frame, llvmpipe %.1f us/frame, ratio %.2f\n",
                      order[t], by_size[i], best_kit[key], best_peer[key], best_peer[key] / best_kit[key] } }' "$results"
