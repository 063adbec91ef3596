#!/usr/bin/env bash
# Lays out the Windows program folder BUILD/Murmelo: the programs, the catalogue, the
# players, the help, the Qt plugins the program loads, every DLL these need (found by
# following their imports, so nothing unused goes in) and the libraries' licence texts.
# Usage: deploy.sh BUILD PREFIX CACHE
set -euo pipefail
build=${1:?} prefix=${2:?} cache=${3:?}
here=$(cd "$(dirname "$0")" && pwd)
out=$build/Murmelo
bin=$build/bin
rm -rf "$out"
mkdir -p "$out"

programs=(Murmelo.exe flashcheck.exe wav2mp3.exe ftpsend.exe pubset.exe)
for p in "${programs[@]}"; do cp "$bin/$p" "$out/"; done
cp "$bin/English.ini" "$out/"
mkdir -p "$out/SWF"
cp "$bin"/SWF/*.swf "$bin"/SWF/*.htm "$bin"/SWF/*.mp3 "$out/SWF/"
cp -r "$bin/help" "$out/help"

# Qt looks for its plugins in folders beside the program.
plugins=(platforms/qwindows.dll styles/qwindowsvistastyle.dll tls/qschannelbackend.dll)
for p in "${plugins[@]}"; do
  mkdir -p "$out/$(dirname "$p")"
  cp "$prefix/plugins/$p" "$out/$p"
done

gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
search=("$prefix/bin" "$prefix/lib" "$gcc_dir" /usr/x86_64-w64-mingw32/lib)
find_dll() {
  local d
  for d in "${search[@]}"; do
    [[ -f $d/$1 ]] && { echo "$d/$1"; return 0; }
  done
  return 1
}
declare -A seen=()
queue=("$out"/*.exe "$out"/*/*.dll)
while ((${#queue[@]})); do
  f=${queue[0]}
  queue=("${queue[@]:1}")
  while read -r dll; do
    key=${dll,,}
    [[ -n ${seen[$key]:-} ]] && continue
    seen[$key]=1
    # What is not among the libraries we ship belongs to Windows itself.
    if path=$(find_dll "$dll"); then
      cp "$path" "$out/$dll"
      queue+=("$out/$dll")
    fi
  done < <(x86_64-w64-mingw32-objdump -p "$f" | sed -n 's/^\s*DLL Name: //p')
done

"$here/licences.sh" "$cache" "$out/licences"
echo "   $out: $(find "$out" -name '*.dll' | wc -l) DLLs, $(du -sh "$out" | cut -f1)"
