#!/usr/bin/env bash
# Builds Murmelo for Windows on Debian 12 (as root): the libraries from Debian's own source
# packages, cross-built once into a prefix kept on this machine; then the program folder
# and the setup program. Each stage prints its time.
#
#   tools/windows/build.sh [--no-tests] [--libs-only]
#
# MURMELO_WIN_CACHE (default /var/cache/murmelo-windows) keeps the sources, the library
# prefix and the build tools between runs; MURMELO_WIN_BUILD (default build-win in the
# repository) is the program's build folder.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
here=$root/tools/windows
cache=${MURMELO_WIN_CACHE:-/var/cache/murmelo-windows}
build=${MURMELO_WIN_BUILD:-$root/build-win}
prefix=$cache/prefix
tests=ON libs_only=
for a in "$@"; do
  case $a in
    --no-tests) tests=OFF ;;
    --libs-only) libs_only=1 ;;
    *) echo "usage: build.sh [--no-tests] [--libs-only]" >&2; exit 2 ;;
  esac
done

stage_start=$SECONDS
stage() {
  if [[ -n ${stage_name:-} ]]; then
    printf '== %s: %d s\n' "$stage_name" $((SECONDS - stage_start))
  fi
  stage_name=$1 stage_start=$SECONDS
  [[ -n $1 ]] && echo "== $1"
  return 0
}

stage "packages"
needed=(cmake ninja-build pkg-config dpkg-dev xz-utils bzip2 make g++ g++-mingw-w64-x86-64-posix
        gcc-mingw-w64-x86-64-posix mingw-w64-tools nsis qt6-base-dev qt6-base-dev-tools
        qt6-shadertools-dev qt6-multimedia-dev qt6-svg-dev qt6-webengine-dev libmp3lame-dev
        libmpg123-dev libebur128-dev libssh-dev libgl1-mesa-dev binutils-mingw-w64-x86-64)
missing=()
for p in "${needed[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  apt-get update -q >/dev/null
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" >/dev/null
fi

stage "sources"
"$here/fetch-sources.sh" "$cache"

stage "libraries"
"$here/libs.sh" "$cache" "$prefix"
[[ -n $libs_only ]] && { stage ""; exit 0; }

# The players, the artwork and the icon are made by this machine's build of the tools,
# kept beside the Windows build (a build folder belongs to one source tree).
stage "build tools"
host=$build-host
cmake -S "$root" -B "$host" -G Ninja -DMURMELO_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$host" --target swfgen chimewav wav2mp3 svgpng

stage "program"
export MURMELO_WIN_PREFIX=$prefix
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH=
cmake -S "$root" -B "$build" -G Ninja --toolchain "$root/cmake/mingw-w64-x86_64-posix.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" -DQT_HOST_PATH=/usr \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake -DMURMELO_HOST_BUILD="$host" \
  -DMURMELO_TESTS=$tests >/dev/null
cmake --build "$build"

stage "program folder"
"$here/deploy.sh" "$build" "$prefix" "$cache"

stage "setup"
version=$(sed -n 's/^project(Murmelo VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
makensis -V2 -DVERSION="$version" -DSOURCE="$build/Murmelo" -DICON="$build/resources/Murmelo.ico" \
  -DOUTFILE="$build/Murmelo-Setup-$version.exe" "$here/setup.nsi"
echo "   $build/Murmelo-Setup-$version.exe"
stage ""
