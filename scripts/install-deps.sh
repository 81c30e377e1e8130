#!/usr/bin/env bash
# Installs the Debian packages mode13 needs that are missing: with apt-get when root, else
# through sudo, else it names them and stops. --tests adds what the tests need, --package what
# building the Debian package needs; --web installs what the browser build needs instead,
# --web-tests what its tests add (a browser to test in). Only what the packages depend on comes
# with them, not what they recommend; while another install holds the package system's lock,
# it waits for it rather than failing.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libsdl2-dev libcue-dev libsndfile1-dev libpng-dev libxxhash-dev libhwy-dev
  ffmpeg
)
if [ "${1:-}" = "--tests" ]; then
  packages+=(googletest libgtest-dev libbenchmark-dev xvfb xauth x11-utils imagemagick netpbm python3
             clang libclang-rt-14-dev dpkg-dev lintian man-db)
fi
# The Debian package (scripts/package): dpkg-shlibdeps works out its dependencies, lintian checks it.
if [ "${1:-}" = "--package" ]; then
  packages+=(dpkg-dev lintian)
fi
# The browser build (scripts/web): the compiler, the tools that build libcue, libsndfile and
# its codecs from their source packages, the XXH3 header, node, and python for the server.
if [ "${1:-}" = "--web" ]; then
  packages=(cmake make pkg-config emscripten node-acorn libxxhash-dev flex bison dpkg-dev nodejs python3)
fi
# Its tests (scripts/web-test): a browser, npm and the certificates it fetches the package
# that drives the browser with, ffprobe.
if [ "${1:-}" = "--web-tests" ]; then
  packages=(chromium nodejs ca-certificates ffmpeg python3)
  command -v npm >/dev/null 2>&1 || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "mode13: please install these Debian packages first: ${missing[*]}" >&2
  exit 1
fi

# apt-get as root. apt waits for dpkg's lock itself (DPkg::Lock::Timeout) but not for the
# package lists' lock, so a refusal for a held lock is tried again, for up to lock_wait seconds.
lock_wait=1800
apt_get() {
  local log waited=0 status
  log=$(mktemp)
  while true; do
    status=0
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$lock_wait" "$@" \
      2>"$log" || status=$?
    if [ "$status" -eq 0 ] || ! grep -q 'Could not get lock\|Unable to lock' "$log" || [ "$waited" -ge "$lock_wait" ]; then
      cat "$log" >&2
      rm -f "$log"
      [ "$status" -eq 0 ] || [ "$waited" -lt "$lock_wait" ] ||
        echo "mode13: another install held the package system's lock for $lock_wait s; try again later" >&2
      return "$status"
    fi
    [ "$waited" -eq 0 ] && echo "mode13: another install holds the package system's lock; waiting for it"
    sleep 5
    waited=$((waited + 5))
  done
}

echo "mode13: installing ${missing[*]}"
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
