#!/bin/sh
# Runs the kit's torus benchmark and the peer measurement (Mesa's llvmpipe in the application
# thread, its fastest setting here) in turn, three rounds, and prints both figures and the
# ratio for 1000 triangles. Usage: compare_with_peer.sh <kit3d_bench> <peer_osmesa>
set -eu
kit="$1"
peer="$2"
for round in 1 2 3; do
    k=$("$kit" --benchmark_filter='BM_TorusFrame/1000$' --benchmark_min_time=2 --benchmark_format=csv 2>/dev/null |
        awk -F, '/TorusFrame\/1000/ { print $3 }')
    p=$(GALLIUM_DRIVER=llvmpipe LP_NUM_THREADS=0 "$peer" --tris 1000 --frames 4000 |
        sed -n 's/.*us_per_frame=\([0-9.]*\).*/\1/p')
    echo "round $round: kit ${k} us/frame, llvmpipe (LP_NUM_THREADS=0) ${p} us/frame, ratio $(echo "$p / $k" | bc -l | cut -c1-5)"
done
