#!/usr/bin/env bash
# Fetches the Debian source packages the Windows libraries are built from, through a
# private apt set-up, so the machine's own apt lists and sources stay as they are.
# Each file is checked against the checksums of its .dsc; the tree is unpacked with
# Debian's patches applied. Usage: fetch-sources.sh CACHE_DIR
set -euo pipefail

cache=${1:?usage: fetch-sources.sh CACHE_DIR}
here=$(cd "$(dirname "$0")" && pwd)
apt_dir=$cache/apt
src_dir=$cache/src
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$src_dir"

# bookworm is what the program is built for; trixie only where bookworm's source is not
# reachable from here (see packages.txt).
cat >"$apt_dir/sources.list" <<LIST
deb-src http://deb.debian.org/debian bookworm main
deb-src http://deb.debian.org/debian trixie main
LIST
apt_opts=(-o "Dir::Etc::sourcelist=$apt_dir/sources.list" -o Dir::Etc::sourceparts=-
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
          -o APT::Sandbox::User=root -q)

# The lists are refreshed once a day at most; a rebuild with nothing changed needs no network.
stamp=$apt_dir/lists/.updated
if [[ ! -f $stamp || -n $(find "$stamp" -mmin +1440) ]]; then
  apt-get "${apt_opts[@]}" update >/dev/null
  touch "$stamp"
fi

missing=()
while read -r pkg suite version flags; do
  [[ -z $pkg || $pkg == \#* ]] && continue
  dsc=${pkg}_${version#*:}.dsc
  tree=$src_dir/$pkg-$version
  if [[ -f $tree/.unpacked ]]; then continue; fi
  (cd "$src_dir" && apt-get "${apt_opts[@]}" source --download-only "$pkg=$version" >/dev/null 2>&1) || true
  if [[ ! -f $src_dir/$dsc ]]; then
    missing+=("$pkg $version ($suite): its .dsc could not be downloaded")
    continue
  fi
  # Every file the .dsc names must be here and match; only a detached upstream signature
  # may be absent. A missing Debian patch tarball is fatal too: we build what Debian builds.
  bad= debian_missing=
  while read -r sum size file; do
    [[ -z $file ]] && continue
    if [[ ! -f $src_dir/$file ]]; then
      [[ $file == *.asc ]] && continue
      if [[ $file == *.debian.tar.* && $flags == *upstream-only* ]]; then
        debian_missing=$file
        continue
      fi
      bad+=" $file (not downloadable)"
    elif [[ $(sha256sum <"$src_dir/$file" | cut -d' ' -f1) != "$sum" ]]; then
      bad+=" $file (checksum differs from the .dsc)"
      rm -f "$src_dir/$file"
    fi
  done < <(sed -n '/^Checksums-Sha256:/,/^[^ ]/{/^ /p}' "$src_dir/$dsc")
  if [[ -n $bad ]]; then
    missing+=("$pkg $version ($suite):$bad")
    continue
  fi
  rm -rf "$tree"
  if [[ -n $debian_missing ]]; then
    # Only allowed where packages.txt says so: the upstream tarball, checked against the
    # .dsc, is built as it is, without Debian's packaging.
    echo "  $pkg: $debian_missing is not downloadable; building the checked upstream tarball"
    orig=$(sed -n '/^Checksums-Sha256:/,/^[^ ]/{/^ /p}' "$src_dir/$dsc" | awk '$3 ~ /orig\.tar/ {print $3}')
    mkdir -p "$tree"
    tar -xf "$src_dir/$orig" -C "$tree" --strip-components=1
  else
    dpkg-source --no-check -x "$src_dir/$dsc" "$tree" >/dev/null 2>&1
  fi
  touch "$tree/.unpacked"
  echo "  unpacked $pkg $version"
done <"$here/packages.txt"

if ((${#missing[@]})); then
  echo "Could not get every source the Windows build needs:" >&2
  printf '  %s\n' "${missing[@]}" >&2
  exit 1
fi
