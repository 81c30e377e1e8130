#!/usr/bin/env bash
# The Debian package as CPack makes it: lintian finds no error in it, its dependencies come
# from the libraries the program links, and unpacked into a temporary root its program plays
# the build's show from an empty folder.
set -uo pipefail
build=$1 built=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/same_show.sh"
for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
  command -v "$tool" >/dev/null || { echo "$tool is needed (scripts/install-deps.sh --tests installs it)"; exit 77; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(cd "$build" && cpack -B "$scratch/package" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; exit 1; }
package=$(ls "$scratch"/package/mode13_*_amd64.deb 2>/dev/null | head -1)
[ -n "$package" ] || { echo "CPack made no mode13_VERSION_amd64.deb"; cat "$scratch/cpack.log"; exit 1; }
failed=0
report=$(lintian "$package" 2>&1 | grep -v 'running with root privileges')
if grep -q '^E: ' <<<"$report"; then echo "lintian: $report"; failed=1; fi
depends=$(dpkg-deb -f "$package" Depends)
for library in libsdl2 libcue libsndfile libpng libxxhash libhwy; do
  grep -q "$library" <<<"$depends" || { echo "Depends lacks $library: $depends"; failed=1; }
done
dpkg-deb -x "$package" "$scratch/root" || { echo "dpkg-deb -x failed"; exit 1; }
same_show_as_build "$scratch/root/usr/bin/mode13" "$built" "$build/run" "$scratch" || failed=1
exit $failed
