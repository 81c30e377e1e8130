#!/usr/bin/env bash
# cmake --install into a temporary prefix: the program, the show's files, the menu entry, its
# icons and the man page are where a desktop looks for them, the man page reads without a
# warning, and the installed program plays the build's show from an empty folder.
set -uo pipefail
build=$1 built=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/same_show.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "cmake --install failed"; exit 1; }
failed=0
for file in bin/mode13 share/mode13/mode13.cue share/mode13/mode13.bin share/mode13/dl_back.pcx \
            share/applications/mode13.desktop share/icons/hicolor/256x256/apps/mode13.png \
            share/icons/hicolor/48x48/apps/mode13.png share/man/man6/mode13.6.gz share/doc/mode13/copyright; do
  [ -f "$prefix/$file" ] || { echo "not installed: $file"; failed=1; }
done
for size in 256 48; do
  header=$(head -c 24 "$prefix/share/icons/hicolor/${size}x${size}/apps/mode13.png" | od -An -tx1 | tr -d ' \n')
  # The PNG signature, then the IHDR chunk with its width and height.
  expected=$(printf '89504e470d0a1a0a0000000d49484452%08x%08x' "$size" "$size")
  [ "$header" = "$expected" ] || { echo "the ${size}px icon is not a ${size} x ${size} PNG"; failed=1; }
done
grep -qx 'Exec=mode13' "$prefix/share/applications/mode13.desktop" || { echo "the menu entry does not start mode13"; failed=1; }
if command -v man >/dev/null; then
  warnings=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man6/mode13.6.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "the man page has warnings: $warnings"; failed=1; }
  MANWIDTH=80 man -l "$prefix/share/man/man6/mode13.6.gz" 2>/dev/null | grep -q -- '--start-phase=VALUE' ||
    { echo "the man page has no --start-phase"; failed=1; }
fi
same_show_as_build "$prefix/bin/mode13" "$built" "$build/run" "$scratch" || failed=1
exit $failed
