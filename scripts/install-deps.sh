#!/usr/bin/env bash
# Installs the Debian packages mode13 needs that are missing: with apt-get when root, else
# through sudo, else it names them and stops. --tests adds what the tests need, --package what
# building the Debian package needs; --web installs what the browser build needs instead.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libsdl2-dev libcue-dev libsndfile1-dev libpng-dev libxxhash-dev
  ffmpeg
)
if [ "${1:-}" = "--tests" ]; then
  packages+=(googletest libgtest-dev libbenchmark-dev xvfb xauth x11-utils imagemagick netpbm python3
             clang libclang-rt-14-dev dpkg-dev lintian)
fi
# The Debian package (scripts/package): dpkg-shlibdeps works out its dependencies, lintian checks it.
if [ "${1:-}" = "--package" ]; then
  packages+=(dpkg-dev lintian)
fi
# The browser build (scripts/web) and its tests: the compiler, the tools that build libcue and
# libsndfile from their source packages, the XXH3 header, node and a browser to test in.
if [ "${1:-}" = "--web" ]; then
  packages=(cmake make pkg-config emscripten node-acorn libxxhash-dev flex bison dpkg-dev nodejs chromium python3)
  command -v npm >/dev/null 2>&1 || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "mode13: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
elif command -v sudo >/dev/null 2>&1; then
  sudo apt-get update -qq
  sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
else
  echo "mode13: please install these Debian packages first: ${missing[*]}" >&2
  exit 1
fi
