#!/usr/bin/env bash
# Builds the two disc-image libraries for WebAssembly from Debian's source packages (libcue for
# the CUE sheet, libsndfile for WAVE/AIFF tracks), and Highway (the 3D kit's vector lanes, for
# WebAssembly's 128-bit SIMD), into PREFIX (lib/ and include/). Debian ships them only for the
# native machine, and emscripten's own ports cannot be fetched here.
# The sources come through a private apt list, so the system's sources stay as they are.
set -euo pipefail
prefix=${1:?usage: web-deps.sh PREFIX}
[ -f "$prefix/lib/libcue.a" ] && [ -f "$prefix/lib/libsndfile.a" ] && [ -f "$prefix/lib/libhwy.a" ] && exit 0

work=$(dirname "$prefix")/deps-src
mkdir -p "$work/lists/partial" "$work/parts" "$prefix"
# The system's sources, with deb-src lines beside the deb ones.
sources=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list 2>/dev/null || true)
if grep -q '^Types:' <<<"$sources"; then
  sed 's/^Types: deb$/Types: deb deb-src/' <<<"$sources" >"$work/parts/own.sources"
else
  grep '^deb ' <<<"$sources" | sed 's/^deb /deb-src /' >"$work/parts/own.list"
fi
apt_private=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$work/parts"
             -o Dir::State::Lists="$work/lists" -o Debug::NoLocking=1)
(cd "$work" && apt-get "${apt_private[@]}" -qq update &&
  apt-get "${apt_private[@]}" -qq source --download-only libcue libsndfile highway)

build_one() {  # package name, cmake arguments...
  local name=$1; shift
  local dsc
  dsc=$(ls "$work"/"$name"_*.dsc | head -1)
  rm -rf "$work/$name-src" "$work/$name-build"
  dpkg-source --no-check -x "$dsc" "$work/$name-src" >/dev/null
  emcmake cmake -S "$work/$name-src" -B "$work/$name-build" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$work/$name-configure.log" 2>&1 ||
    { cat "$work/$name-configure.log" >&2; exit 1; }
  cmake --build "$work/$name-build" -j "${BUILD_JOBS:-$(nproc)}" >/dev/null
  cmake --install "$work/$name-build" >/dev/null
}
build_one libcue -DBUILD_TESTING=OFF
build_one libsndfile -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF -DBUILD_PROGRAMS=OFF \
  -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DENABLE_CPACK=OFF -DINSTALL_PKGCONFIG_MODULE=OFF
build_one highway -DCMAKE_CXX_FLAGS=-msimd128 -DHWY_ENABLE_TESTS=OFF -DHWY_ENABLE_EXAMPLES=OFF \
  -DHWY_ENABLE_CONTRIB=OFF -DBUILD_TESTING=OFF
echo "mode13: disc-image libraries for the web build are in $prefix"
