# Sourced by the packaging tests: the whole show's frame log of a program started in an empty
# folder, against the build's own run in its run folder.
same_show_as_build() {  # program, build program, build's run folder, scratch folder
  local program=$1 built=$2 run=$3 scratch=$4
  mkdir -p "$scratch/empty" "$scratch/logs"
  (cd "$scratch/empty" && env -u DISPLAY -u WAYLAND_DISPLAY MODE13_VIDEO=headless MODE13_SOUND=off \
     "$program" --frame-log=log.txt) || { echo "the program ended with $?"; return 1; }
  (cd "$run" && env -u DISPLAY -u WAYLAND_DISPLAY MODE13_VIDEO=headless MODE13_SOUND=off \
     "$built" --frame-log="$scratch/logs/build.txt") || { echo "the build's program ended with $?"; return 1; }
  local lines
  lines=$(wc -l < "$scratch/empty/log.txt")
  if [ "$lines" -lt 20000 ]; then echo "only $lines frames logged"; return 1; fi
  if ! cmp -s "$scratch/empty/log.txt" "$scratch/logs/build.txt"; then
    echo "the frame log differs from the build's"; return 1
  fi
  [ "$(ls -A "$scratch/empty")" = log.txt ] || { echo "it left more than its log: $(ls -A "$scratch/empty")"; return 1; }
}
