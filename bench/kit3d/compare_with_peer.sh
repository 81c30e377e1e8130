#!/bin/sh
# Runs the kit's torus benchmark and the peer measurement (Mesa's llvmpipe in the application
# thread, its fastest setting here) in turn, round after round, and prints both figures and
# the ratio for 1000 triangles: each round's, and the best of each over all rounds. On a
# shared machine another tenant's load only ever slows a run down, so the best of many short
# interleaved runs is the steadiest estimate of either program's own speed.
# Usage: compare_with_peer.sh <kit3d_bench> <peer_osmesa> [rounds]
set -eu
kit="$1"
peer="$2"
rounds="${3:-10}"
round=1
while [ "$round" -le "$rounds" ]; do
    k=$("$kit" --benchmark_filter='BM_TorusFrame/1000$' --benchmark_min_time=0.3 --benchmark_format=csv 2>/dev/null |
        awk -F, '/TorusFrame\/1000/ { print $3 }')
    p=$(GALLIUM_DRIVER=llvmpipe LP_NUM_THREADS=0 "$peer" --tris 1000 --frames 1000 |
        sed -n 's/.*us_per_frame=\([0-9.]*\).*/\1/p')
    echo "round $round: kit $k us/frame, llvmpipe (LP_NUM_THREADS=0) $p us/frame"
    round=$((round + 1))
done | awk '{ print; k = $4; p = $8
              if (best_kit == "" || k < best_kit) best_kit = k
              if (best_peer == "" || p < best_peer) best_peer = p
              ratios = ratios sprintf(" %.2f", p / k) }
            END { print "ratio by round:" ratios
                  printf "best of each: kit %.1f us/frame, llvmpipe %.1f us/frame, ratio %.2f\n",
                         best_kit, best_peer, best_peer / best_kit }'
