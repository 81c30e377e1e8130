#!/bin/sh
# What one frame of a phase costs the browser build in node against the native build, both
# with the virtual clock and headless in the same run folder: each program is run to the
# phase's first frame and to the next phase's, ended there by Escape from an input script,
# round after round, interleaved and pinned to one core; the best processor time (user and
# system, so that another tenant's turns on the core do not count) of each run taken, their
# difference is the phase's frames, and a frame's cost that over their count.
# Usage: web_against_native.sh <mode13> <mode13-node.js> <run folder> [phase] [rounds] [core]
#   phase: 26 (the heaviest); rounds: 5; core: the one to pin every run to (taskset), 14
set -eu
native=$(realpath "$1")
web=$(realpath "$2")
run=$(realpath "$3")
phase="${4:-26}"
rounds="${5:-5}"
core="${6:-14}"
command -v taskset >/dev/null 2>&1 || { echo "web_against_native.sh: taskset (util-linux) is needed" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "web_against_native.sh: /usr/bin/time (Debian's time) is needed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$run"
export MODE13_VIDEO=headless MODE13_CLOCK=virtual MODE13_SOUND=off MODE13_DISC="$run/mode13.cue" MODE13_TIME=12:00:00
# The ticks of the phase's first frame and the next phase's, from the native frame log.
MODE13_FRAME_LOG="$work/log.txt" "$native"
first=$(awk -v p="$phase" '$3 == p { print $2; exit }' "$work/log.txt")
next=$(awk -v p="$phase" '$3 > p { print $2; exit }' "$work/log.txt")
frames=$(awk -v p="$phase" '$3 == p { n++ } END { print n + 0 }' "$work/log.txt")
if [ -z "$first" ] || [ -z "$next" ]; then
    echo "web_against_native.sh: the show has no phase $phase followed by another" >&2
    exit 1
fi
echo "$first key 27" >"$work/to_phase.txt"
echo "$next key 27" >"$work/past_phase.txt"
seconds() {  # command...: the processor seconds it took
    /usr/bin/time -f "%U + %S" -o "$work/time" taskset -c "$core" "$@" >/dev/null
    echo "$(cat "$work/time")" | bc -l
}
best() {  # name value: keeps the smallest value of each name
    if [ ! -f "$work/$1" ] || [ "$(echo "$2 < $(cat "$work/$1")" | bc -l)" = 1 ]; then echo "$2" >"$work/$1"; fi
}
round=1
while [ "$round" -le "$rounds" ]; do
    for script in to_phase past_phase; do
        best "native_$script" "$(MODE13_INPUT="$work/$script.txt" seconds "$native")"
        # emscripten 3.1.6's loader fetches its wasm with node's fetch, which takes no file paths.
        best "web_$script" "$(MODE13_INPUT="$work/$script.txt" seconds node --no-experimental-fetch "$web")"
    done
    round=$((round + 1))
done
native_us=$(echo "($(cat "$work/native_past_phase") - $(cat "$work/native_to_phase")) * 1000000 / $frames" | bc -l)
web_us=$(echo "($(cat "$work/web_past_phase") - $(cat "$work/web_to_phase")) * 1000000 / $frames" | bc -l)
printf "phase %s, %s frames, best of %s rounds: native %.0f us/frame, node %.0f us/frame, ratio %.2f\n" \
    "$phase" "$frames" "$rounds" "$native_us" "$web_us" "$(echo "$web_us / $native_us" | bc -l)"
