#!/usr/bin/env bash
# cmake/build_id.cmake: the id follows the sources. An unchanged tree keeps its id and its
# header untouched (nothing rebuilds); a changed, added or removed file gives a new id, with
# no git at all.
set -euo pipefail
script="$1/cmake/build_id.cmake"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/src/show" "$tree/machine/dos" "$tree/content" "$tree/cmake"
echo 'int main() {}' > "$tree/src/show/main.cpp"
echo '// the clock' > "$tree/machine/dos/clock.cpp"
echo 'project(x)' > "$tree/CMakeLists.txt"
header="$tree/out/dos/build_id.h"
id() {
  cmake -DSOURCE_DIR="$tree" -DHEADER="$header" -P "$script"
  grep -o 'src-[0-9a-f]\{16\}' "$header"
}
failed=0
expect() {  # what, holds
  if ! eval "$2"; then echo "$1"; failed=1; fi
}
first=$(id)
stamp=$(stat -c %Y "$header")
sleep 1
expect "an unchanged tree keeps its id" '[ "$(id)" = "$first" ]'
expect "an unchanged tree keeps its header untouched" '[ "$(stat -c %Y "$header")" = "$stamp" ]'
echo '// the clock, changed' > "$tree/machine/dos/clock.cpp"
second=$(id)
expect "a changed source gives a new id" '[ "$second" != "$first" ]'
echo '// a glyph' > "$tree/content/font.cpp"
third=$(id)
expect "an added source gives a new id" '[ "$third" != "$second" ]'
rm "$tree/content/font.cpp"
expect "the same sources give the same id again" '[ "$(id)" = "$second" ]'
exit $failed
