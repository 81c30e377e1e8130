#!/bin/sh
# Runs the kit's torus benchmark and the peer measurement (Mesa's llvmpipe in the application
# thread, its fastest setting here) in turn, round after round, at 200, 1000 and 5000
# triangles, both pinned to the same core, and prints each run's figure and, for each size,
# the best of each program over all rounds and their ratio. On a shared machine another
# tenant's load only ever slows a run down, so the best of many short interleaved runs is the
# steadiest estimate of either program's own speed.
# Usage: compare_with_peer.sh <kit3d_bench> <peer_osmesa> [rounds] [core] [sizes]
#   rounds: 10; core: the one to pin both to (taskset), 2; sizes: "200 1000 5000"
# The peer is built from ../shared/bench/peer-osmesa against Debian's libosmesa6-dev (its
# build.sh; where that folder is read-only, the same cc line with -o elsewhere).
set -eu
kit="$1"
peer="$2"
rounds="${3:-10}"
core="${4:-2}"
sizes="${5:-200 1000 5000}"
command -v taskset >/dev/null 2>&1 || { echo "compare_with_peer.sh: taskset (util-linux) is needed" >&2; exit 1; }
results=$(mktemp)
trap 'rm -f "$results"' EXIT
round=1
while [ "$round" -le "$rounds" ]; do
    for size in $sizes; do
        k=$(taskset -c "$core" "$kit" --benchmark_filter="BM_TorusFrame/$size\$" --benchmark_min_time=0.3 \
                --benchmark_format=csv 2>/dev/null | awk -F, -v size="$size" '$1 ~ "TorusFrame/" size "\"?$" { print $3 }')
        # Frames enough for about half a second of the peer at each size.
        frames=$((400000 / size))
        p=$(GALLIUM_DRIVER=llvmpipe LP_NUM_THREADS=0 taskset -c "$core" "$peer" --tris "$size" --frames "$frames" |
            sed -n 's/.*us_per_frame=\([0-9.]*\).*/\1/p')
        if [ -z "$k" ] || [ -z "$p" ]; then
            echo "compare_with_peer.sh: no figure from a run at $size triangles (kit '$k', peer '$p')" >&2
            exit 1
        fi
        echo "round $round, $size triangles: kit $k us/frame, llvmpipe (LP_NUM_THREADS=0) $p us/frame" | tee -a "$results"
    done
    round=$((round + 1))
done
awk '{ size = $3; k = $6; p = $10
              sizes[size] = 1
              if (!(size in best_kit) || k < best_kit[size]) best_kit[size] = k
              if (!(size in best_peer) || p < best_peer[size]) best_peer[size] = p }
            END { n = 0
                  for (s in sizes) order[++n] = s + 0
                  for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (order[j] < order[i]) { t = order[i]; order[i] = order[j]; order[j] = t }
                  for (i = 1; i <= n; i++) { s = order[i]
                      printf "best of each at %d triangles: kit %.1f us/frame, llvmpipe %.1f us/frame, ratio %.2f\n",
                             s, best_kit[s], best_peer[s], best_peer[s] / best_kit[s] } }' "$results"
