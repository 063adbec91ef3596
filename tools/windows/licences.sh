#!/usr/bin/env bash
# Copies the licence texts of the libraries the Windows program carries into one folder:
# each library's own licence file and Debian's copyright file, which names the licence of
# every part (Qt's bundled zlib, libpng, FreeType, HarfBuzz and PCRE2 among them).
# Usage: licences.sh CACHE OUT
set -euo pipefail
cache=${1:?} out=${2:?}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
while read -r pkg suite version flags; do
  [[ -z $pkg || $pkg == \#* ]] && continue
  tree=$cache/src/$pkg-$version
  for f in COPYING LICENSE; do
    [[ -f $tree/$f ]] && cp "$tree/$f" "$out/$pkg.$f.txt"
  done
  [[ -f $tree/debian/copyright ]] && cp "$tree/debian/copyright" "$out/$pkg.copyright.txt"
  if [[ -d $tree/LICENSES ]]; then
    for f in "$tree"/LICENSES/*.txt; do
      [[ $(basename "$f") == LicenseRef-Qt-Commercial.txt ]] && continue
      cp "$f" "$out/$pkg.$(basename "$f")"
    done
  fi
done <"$here/packages.txt"
# The C and C++ runtime and the threads library of the compiler.
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$out/gcc-mingw-w64.copyright.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$out/mingw-w64.copyright.txt"
