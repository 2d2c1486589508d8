#!/usr/bin/env bash
# Fetches Debian's source packages of Box2D and musl (whose math functions every build of the
# game compiles: docs/replays.md) into DEST, once per source version, and prints one line per
# package: NAME=FOLDER. Run by CMake when it configures a build; the same folders serve the
# desktop, headless and browser builds, so that all three simulate from one source.
# Usage: tools/fetch-sources.sh DEST
set -e
dest=${1:?usage: tools/fetch-sources.sh DEST}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/web/deps.sh"
packages=(box2d musl)
# A changed patch or recipe fetches afresh.
recipe=$(cat "$0" "$here/../portable/box2d-portable-math.patch" | sha256sum | cut -c1-8)
mkdir -p "$dest"
dest=$(cd "$dest" && pwd)

dsc_of() {  # the .dsc apt would fetch for the package, or nothing
  apt-get source --print-uris -qq "$1" 2>/dev/null | sed -n "s/^'[^']*' \([^ ]*\.dsc\) .*/\1/p" | head -1
}
need=0
for p in "${packages[@]}"; do
  d=$(ls -d "$dest/$p"_*/ 2>/dev/null | head -1)
  [ -n "$d" ] && [ -f "$d/.complete" ] || need=1
done
if [ $need -eq 1 ]; then
  fizz_web_apt dpkg-dev patch >&2
  fizz_web_ensure_deb_src >&2
fi
for p in "${packages[@]}"; do
  dsc=$(dsc_of "$p")
  if [ -z "$dsc" ]; then
    # No archive to ask (offline): a folder fetched before still serves.
    d=$(ls -d "$dest/$p"_*/ 2>/dev/null | head -1)
    if [ -n "$d" ] && [ -f "$d/.complete" ]; then echo "$p=${d%/}"; continue; fi
    echo "fizzwhirl: apt offers no source package of $p (is there a deb-src entry?)" >&2
    exit 1
  fi
  dir=$dest/${dsc%.dsc}-$recipe
  if [ ! -f "$dir/.complete" ]; then
    echo "fizzwhirl: fetching the source of $p ($dsc) into $dir" >&2
    rm -rf "$dir" "$dir.tmp"
    mkdir -p "$dir.tmp"
    (cd "$dir.tmp" && apt-get source -qq "$p" >/dev/null 2>&1) || {
      echo "fizzwhirl: apt-get source $p failed in $dir.tmp" >&2
      exit 1
    }
    unpacked=$(ls -d "$dir.tmp/$p"-[0-9]*/ | head -1)
    [ -d "$unpacked" ] || { echo "fizzwhirl: no unpacked $p source in $dir.tmp" >&2; exit 1; }
    if [ "$p" = box2d ]; then
      # One math for every build, and no clock read in each step for figures the game never asks for.
      patch -s -p1 -d "$unpacked" <"$here/../portable/box2d-portable-math.patch"
    fi
    mv "$unpacked" "$dir"
    rm -rf "$dir.tmp"
    touch "$dir/.complete"
    # Older versions of the same package are not used again.
    for old in "$dest/$p"_*/; do
      if [ "${old%/}" != "$dir" ]; then rm -rf "${old%/}"; fi
    done
  fi
  echo "$p=$dir"
done
