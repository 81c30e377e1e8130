#!/usr/bin/env bash
# Builds the disc-image libraries for WebAssembly from Debian's source packages, into PREFIX
# (lib/ and include/): libcue for the CUE sheet, and libsndfile for sound-file tracks with the
# codecs it reads them through (libogg, libvorbis, FLAC and Opus: libsndfile takes all four or
# none), so that the page's disc can be an Ogg Vorbis track instead of 60 MB of raw CD audio.
# Debian ships them only for the native machine, and emscripten's own ports cannot be fetched
# here. The sources come through a private apt list, so the system's sources stay as they are.
set -euo pipefail
prefix=${1:?usage: web-deps.sh PREFIX}
libraries=(libcue libogg libvorbis libvorbisenc libFLAC libopus libsndfile)
complete=1
for l in "${libraries[@]}"; do [ -f "$prefix/lib/$l.a" ] || complete=0; done
[ "$complete" -eq 1 ] && exit 0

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
  apt-get "${apt_private[@]}" -qq source --download-only libcue libogg libvorbis flac opus libsndfile)

build_one() {  # source package name, cmake arguments...
  local name=$1; shift
  local dsc
  dsc=$(ls "$work"/"$name"_*.dsc | head -1)
  rm -rf "$work/$name-src" "$work/$name-build"
  dpkg-source --no-check -x "$dsc" "$work/$name-src" >/dev/null
  # Opus's release leaves out a file its CMake build includes, which only sets the default
  # build type (given here anyway).
  if [ "$name" = opus ] && [ ! -f "$work/opus-src/opus_buildtype.cmake" ]; then
    : >"$work/opus-src/opus_buildtype.cmake"
  fi
  # The libraries built before are found in PREFIX, not in emscripten's own system folder.
  emcmake cmake -S "$work/$name-src" -B "$work/$name-build" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DCMAKE_PREFIX_PATH=/ "$@" >"$work/$name-configure.log" 2>&1 ||
    { cat "$work/$name-configure.log" >&2; exit 1; }
  { cmake --build "$work/$name-build" -j "${BUILD_JOBS:-$(nproc)}" && cmake --install "$work/$name-build"; } \
    >"$work/$name-build.log" 2>&1 || { tail -40 "$work/$name-build.log" >&2; exit 1; }
}
build_one libcue -DBUILD_TESTING=OFF
# libogg sizes its integer types by running test programs, which emscripten's CMake support
# gets wrong: the sizes are given (WebAssembly's are fixed).
type_sizes=()
for t in INT16:2 UINT16:2 U_INT16:2 INT32:4 UINT32:4 U_INT32:4 INT64:8 SHORT:2 INT:4 LONG:4 LONG_LONG:8; do
  type_sizes+=("-DHAVE_${t%%:*}_SIZE=TRUE" "-D${t%%:*}_SIZE=${t#*:}")
done
build_one libogg -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF "${type_sizes[@]}"
build_one libvorbis
build_one flac -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF \
  -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_STACK_PROTECTOR=OFF -DWITH_FORTIFY_SOURCE=OFF
build_one opus -DOPUS_STACK_PROTECTOR=OFF -DOPUS_BUILD_TESTING=OFF -DOPUS_BUILD_PROGRAMS=OFF
build_one libsndfile -DENABLE_MPEG=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF \
  -DENABLE_CPACK=OFF -DINSTALL_PKGCONFIG_MODULE=OFF
grep -q '^#define HAVE_EXTERNAL_XIPH_LIBS 1' "$work/libsndfile-build/src/config.h" ||
  { echo "mode13: libsndfile for the web build was configured without its codecs" >&2; exit 1; }
for l in "${libraries[@]}"; do
  [ -f "$prefix/lib/$l.a" ] || { echo "mode13: the web build of $l is missing from $prefix/lib" >&2; exit 1; }
done
echo "mode13: disc-image libraries for the web build are in $prefix"
