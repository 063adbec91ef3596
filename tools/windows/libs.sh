#!/usr/bin/env bash
# Cross-builds the Windows libraries from the unpacked Debian sources into one prefix.
# Each library carries a stamp: the hash of its recipe, its source version and the stamps
# of what it builds on, so a second run with nothing changed rebuilds nothing.
# Usage: libs.sh CACHE_DIR PREFIX [--check | LIBRARY...]
# --check builds nothing: it says whether every library is up to date (exit 0) or which
# are not (exit 1).
set -euo pipefail

cache=${1:?usage: libs.sh CACHE_DIR PREFIX [LIBRARY...]}
prefix=${2:?usage: libs.sh CACHE_DIR PREFIX [LIBRARY...]}
shift 2
check_only=
if [[ ${1:-} == --check ]]; then check_only=1; shift; fi
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
src_dir=$cache/src
work=$cache/work
host=x86_64-w64-mingw32
toolchain=$root/cmake/mingw-w64-x86_64-posix.cmake
jobs=${JOBS:-$(nproc)}
mkdir -p "$prefix/.stamps" "$work"
export MURMELO_WIN_PREFIX=$prefix
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH=

source_of() { # package name -> unpacked tree
  local pkg=$1 version
  version=$(awk -v p="$pkg" '$1 == p {print $3}' "$here/packages.txt")
  echo "$src_dir/$pkg-$version"
}

cmake_lib() { # name source-subdir cmake-args...
  local name=$1 src=$2
  shift 2
  # A build stopped half-way (Qt's takes an hour) goes on where it stopped when its recipe
  # is still the same.
  if [[ ! -f $work/$name/build.ninja || $(cat "$work/$name.key" 2>/dev/null) != "$key" ]]; then
    rm -rf "$work/$name"
    cmake -S "$src" -B "$work/$name" -G Ninja --toolchain "$toolchain" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" "$@" \
      >"$work/$name.configure.log" 2>&1
    echo "$key" >"$work/$name.key"
  fi
  cmake --build "$work/$name" -j "$jobs" >"$work/$name.build.log" 2>&1
  cmake --install "$work/$name" >"$work/$name.install.log" 2>&1
}

autotools_lib() { # name source configure-args...
  local name=$1 src=$2
  shift 2
  rm -rf "$work/$name"
  mkdir -p "$work/$name"
  (cd "$work/$name" &&
    CC=$host-gcc-posix CXX=$host-g++-posix "$src/configure" --host=$host --prefix="$prefix" \
      --enable-shared --disable-static "$@" >"$work/$name.configure.log" 2>&1 &&
    make -j "$jobs" >"$work/$name.build.log" 2>&1 && make install >"$work/$name.install.log" 2>&1)
}

# Its export list names lame_init_old, which this configuration makes static: a Windows
# DLL cannot export it, so a copy of the tree leaves it out.
build_lame() {
  rm -rf "$work/lame-src"
  cp -a "$(source_of lame)" "$work/lame-src"
  sed -i '/^lame_init_old$/d' "$work/lame-src/include/libmp3lame.sym"
  autotools_lib lame "$work/lame-src" --disable-frontend --disable-gtktest
}

build_mpg123() {
  autotools_lib mpg123 "$(source_of mpg123)" --disable-components --enable-libmpg123 \
    --with-cpu=x86-64
}

build_libebur128() {
  cmake_lib libebur128 "$(source_of libebur128)" -DBUILD_STATIC_LIBS=OFF
}

# Debian's configuration (debian/rules sets these before it configures): libssh needs the
# threading, without which its start fails and its first connection crashes.
build_mbedtls() {
  local src=$work/mbedtls-src
  rm -rf "$src"
  cp -a "$(source_of mbedtls)" "$src"
  for option in MBEDTLS_DEPRECATED_WARNING MBEDTLS_HAVEGE_C MBEDTLS_MD2_C MBEDTLS_MD4_C \
                MBEDTLS_THREADING_C MBEDTLS_THREADING_PTHREAD MBEDTLS_CMAC_C MBEDTLS_SSL_DTLS_SRTP; do
    python3 "$src/scripts/config.py" -f "$src/include/mbedtls/config.h" set "$option"
  done
  cmake_lib mbedtls "$src" -DENABLE_TESTING=OFF -DENABLE_PROGRAMS=OFF \
    -DUSE_SHARED_MBEDTLS_LIBRARY=ON -DUSE_STATIC_MBEDTLS_LIBRARY=OFF -DMBEDTLS_FATAL_WARNINGS=OFF
}

build_libssh() {
  cmake_lib libssh "$(source_of libssh)" -DWITH_MBEDTLS=ON -DWITH_GCRYPT=OFF -DWITH_ZLIB=OFF \
    -DWITH_GSSAPI=OFF -DWITH_SERVER=OFF -DWITH_EXAMPLES=OFF -DUNIT_TESTING=OFF -DWITH_PCAP=OFF \
    -DWITH_SYMBOL_VERSIONING=OFF -DMBEDTLS_ROOT_DIR="$prefix"
}

# Core, Gui, Widgets, Network and Test; TLS through Schannel so Windows' certificate store
# decides. The Debian source lacks src/3rdparty/wintab (tablet events off), and the Windows
# platform plugin needs OpenGL on (it becomes dynamic OpenGL).
build_qtbase() {
  cmake_lib qtbase "$(source_of qt6-base)" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake -DQT_BUILD_EXAMPLES=OFF \
    -DQT_BUILD_TESTS=OFF -DFEATURE_openssl=OFF -DINPUT_openssl=no -DFEATURE_schannel=ON \
    -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_tabletevent=OFF -DFEATURE_printsupport=OFF \
    -DFEATURE_concurrent=OFF -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF \
    -DFEATURE_system_jpeg=OFF -DFEATURE_system_doubleconversion=OFF -DFEATURE_icu=OFF
}

build_qtshadertools() {
  cmake_lib qtshadertools "$(source_of qt6-shadertools)" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake -DQT_BUILD_EXAMPLES=OFF \
    -DQT_BUILD_TESTS=OFF
}

# mingw-w64 spells Media Foundation's libraries and headers in lower case where the sources
# expect capitals: the libraries are named to the find module, the headers get case aliases.
# Windows' audio is part of the Multimedia library itself; the Media Foundation player
# plugin is not needed and trips over more such names, so a copy of the tree leaves it out.
build_qtmultimedia() {
  local aliases=$work/case-aliases lib=/usr/$host/lib inc=/usr/$host/include h src=$work/qtmultimedia-src
  mkdir -p "$aliases"
  for h in Mferror.h Mfreadwrite.h InitGuid.h Dbt.h Wmcodecdsp.h Functiondiscoverykeys_devpkey.h \
           Mfapi.h Mfidl.h Mmdeviceapi.h Audioclient.h Propvarutil.h Mfobjects.h Shlwapi.h \
           Mftransform.h Ks.h Ksmedia.h Strmif.h Audiopolicy.h Mmreg.h; do
    if [[ -f $inc/${h,,} && ! -e $aliases/$h ]]; then ln -s "$inc/${h,,}" "$aliases/$h"; fi
  done
  if [[ ! -f $src/.copied ]]; then
    rm -rf "$src"
    cp -a "$(source_of qt6-multimedia)" "$src"
    sed -i '/add_subdirectory(windows)/d' "$src/src/plugins/multimedia/CMakeLists.txt"
    touch "$src/.copied"
  fi
  cmake_lib qtmultimedia "$src" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake -DQT_BUILD_EXAMPLES=OFF \
    -DQT_BUILD_TESTS=OFF -DCMAKE_CXX_FLAGS="-I$aliases" -DFEATURE_ffmpeg=OFF \
    -DFEATURE_gstreamer=OFF -DFEATURE_spatialaudio=OFF -DFEATURE_spatialaudio_quick3d=OFF \
    -DWMF_MF_LIBRARY="$lib/libmf.a" -DWMF_MFPLAT_LIBRARY="$lib/libmfplat.a" \
    -DWMF_MFCORE_LIBRARY="$lib/libmfcore.a" -DWMF_MFUUID_LIBRARY="$lib/libmfuuid.a" \
    -DWMF_PROPSYS_LIBRARY="$lib/libpropsys.a"
}

# In build order, each with what it builds on.
all=(lame mpg123 libebur128 mbedtls "libssh:mbedtls" qtbase "qtshadertools:qtbase"
     "qtmultimedia:qtbase qtshadertools")
toolchain_id=$($host-g++-posix --version | head -1)

wanted=("$@")
stale=
for entry in "${all[@]}"; do
  name=${entry%%:*} deps=
  [[ $entry == *:* ]] && deps=${entry#*:}
  if ((${#wanted[@]})) && [[ " ${wanted[*]} " != *" $name "* ]]; then continue; fi
  pkg=$name
  case $name in qtbase) pkg=qt6-base ;; qtshadertools) pkg=qt6-shadertools ;;
                qtmultimedia) pkg=qt6-multimedia ;; esac
  key=$( { declare -f "build_$name"; declare -f cmake_lib autotools_lib
           grep -E "^$pkg " "$here/packages.txt"; echo "$toolchain_id"; cat "$toolchain"
           for d in $deps; do cat "$prefix/.stamps/$d" 2>/dev/null || echo "missing $d"; done
         } | sha256sum | cut -d' ' -f1)
  if [[ -f $prefix/.stamps/$name && $(cat "$prefix/.stamps/$name") == "$key" ]]; then
    [[ -z $check_only ]] && echo "  $name: up to date"
    continue
  fi
  if [[ -n $check_only ]]; then
    echo "  $name: not built, or built from another recipe or source"
    stale=1
    continue
  fi
  start=$SECONDS
  echo "  $name: building (logs in $work/$name.*.log)"
  if ! "build_$name"; then
    echo "Building $name failed; see the logs in $work/$name.*.log" >&2
    exit 1
  fi
  echo "$key" >"$prefix/.stamps/$name"
  echo "  $name: built in $((SECONDS - start)) s"
done
[[ -z $stale ]]
