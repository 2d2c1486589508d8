#!/usr/bin/env bash
# Builds the game for the browser into build/web/ (index.html, .js, .wasm, .data) and serves it.
# Usage: tools/web/build.sh [--port N] [--no-serve]     (./play --web passes its options here)
#
# The libraries come from Debian's source packages of this system's archive, built once with
# emscripten into build/web-deps/<key>/, the key naming the source versions and this script's
# recipe; a later run with the same sources reuses them.
set -e
cd "$(dirname "$0")/../.."
root=$PWD
port=8000
serve=1
while [ $# -gt 0 ]; do
  case "$1" in
    --port)
      [[ "${2:-}" =~ ^[0-9]{1,5}$ ]] && [ "$2" -ge 1 ] && [ "$2" -le 65535 ] || {
        echo "fizzwhirl: --port: expected a number from 1 to 65535, got '${2:-}'" >&2
        exit 2
      }
      port=$2
      shift 2 ;;
    --no-serve) serve=0; shift ;;
    *) echo "fizzwhirl: --web: unknown option '$1' (expected --port N or --no-serve)" >&2; exit 2 ;;
  esac
done

# The port is looked at first, so that a taken one is said before a long build.
if [ $serve -eq 1 ]; then
  if ! python3 -c 'import socket, sys
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", int(sys.argv[1])))' "$port" 2>/dev/null; then
    echo "fizzwhirl: --port: 127.0.0.1:$port cannot be served on (taken, or not allowed); pick another with --port N" >&2
    exit 2
  fi
fi

. tools/web/deps.sh
fizz_web_apt emscripten dpkg-dev cmake ninja-build python3 python3-fonttools fonts-dejavu-core \
  nlohmann-json3-dev libcli11-dev
fizz_web_ensure_deb_src
fizz_web_env
# A compiler cache that misses, as on a fresh machine, would run emcc a second time for each file
# to preprocess it (75 % more processor time for SDL); in depend mode it reads the includes from
# the dependency file the compile writes anyway, and a later build hits as before.
export CCACHE_DEPEND=${CCACHE_DEPEND:-1}
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6  # a shared machine

# The key: the exact source versions apt would give, and the recipe below.
packages=(libsdl2 libsdl2-ttf freetype libsdl2-image)
dscs=$(apt-get source --print-uris -qq "${packages[@]}" | sed -n "s/^'[^']*' \([^ ]*\.dsc\) .*/\1/p" | sort)
[ "$(echo "$dscs" | wc -l)" -eq ${#packages[@]} ] || { echo "fizzwhirl: cannot find the library sources in apt" >&2; exit 1; }
recipe=$(cat tools/web/deps.sh tools/web/emcc-direct.sh tools/web/sdl2/* tools/web/freetype/* <(sed -n '/^# --- libraries/,/^# --- end/p' "$0") | sha256sum | cut -c1-10)
key=$(echo "$dscs" | sed 's/\.dsc$//' | tr '\n' '_' | tr -c 'A-Za-z0-9._+-' '_')$recipe
key=$(echo "$key" | sha256sum | cut -c1-16)
deps=$root/build/web-deps
prefix=$deps/$key
# Every compile of the libraries and the page goes through tools/web/emcc-direct.sh, which runs
# emcc's clang without emcc's python in front of it, and then through the compiler cache when one
# is set.
direct=$root/tools/web/emcc-direct.sh
launchers=(-DCMAKE_C_COMPILER_LAUNCHER="$direct${CMAKE_C_COMPILER_LAUNCHER:+;$CMAKE_C_COMPILER_LAUNCHER}"
           -DCMAKE_CXX_COMPILER_LAUNCHER="$direct${CMAKE_CXX_COMPILER_LAUNCHER:+;$CMAKE_CXX_COMPILER_LAUNCHER}")

# --- libraries
if [ ! -f "$prefix/.complete" ]; then
  t0=$(date +%s)
  src=$deps/src-$key
  rm -rf "$src" "$prefix.tmp"
  mkdir -p "$src" "$prefix.tmp"
  echo "fizzwhirl: fetching the library sources: $(echo $dscs)" >&2
  (cd "$src" && apt-get source -qq "${packages[@]}" >/dev/null 2>&1) || {
    echo "fizzwhirl: apt-get source failed in $src" >&2
    exit 1
  }
  # Found here, not in $(...) at each use: an exit inside a command substitution would leave the
  # build going on with an empty source folder.
  declare -A srcdir
  for p in "${packages[@]}"; do
    d=("$src"/$p-[0-9]*/)
    [ -d "${d[0]}" ] || { echo "fizzwhirl: no $p source in $src" >&2; exit 1; }
    srcdir[$p]=${d[0]%/}
  done
  common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$prefix.tmp"
          -DCMAKE_FIND_ROOT_PATH="$prefix.tmp" -DCMAKE_PREFIX_PATH="$prefix.tmp"
          -DCMAKE_POSITION_INDEPENDENT_CODE=OFF -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY "${launchers[@]}")
  lib() {  # name source-dir cmake-options...
    local name=$1 dir=$2; shift 2
    echo "fizzwhirl: building $name for the web" >&2
    emcmake cmake -S "$dir" -B "$src/build-$name" "${common[@]}" "$@" >"$src/build-$name.log" 2>&1 &&
      cmake --build "$src/build-$name" -j "$jobs" >>"$src/build-$name.log" 2>&1 &&
      cmake --install "$src/build-$name" >>"$src/build-$name.log" 2>&1 ||
      { echo "fizzwhirl: building $name failed; see $src/build-$name.log" >&2; exit 1; }
  }
  # SDL is compiled without its configure checks (see tools/web/sdl2/CMakeLists.txt); the
  # others are small and build with their own lists.
  lib sdl2 "$root/tools/web/sdl2" -DSDL2_SOURCE_DIR="${srcdir[libsdl2]}"
  # The compile that skips emcc must give emcc's object: one of SDL's files compiled by emcc
  # itself is held to it.
  sample=$(ninja -C "$src/build-sdl2" -t commands SDL2-static | grep -m1 '/src/events/SDL_events\.c\.o ' || true)
  sample_obj=$(echo "$sample" | sed -n 's/.* -o \([^ ]*\) .*/\1/p')
  [ -n "$sample_obj" ] || { echo "fizzwhirl: no compile of SDL_events.c in $src/build-sdl2 to hold tools/web/emcc-direct.sh to" >&2; exit 1; }
  (cd "$src/build-sdl2" && eval "$(echo "$sample" | sed -E 's#^.* (/[^ ]*/emcc) #\1 #; s# -o [^ ]* # -o emcc-itself.o #')") &&
    cmp -s "$src/build-sdl2/emcc-itself.o" "$src/build-sdl2/$sample_obj" ||
    { echo "fizzwhirl: tools/web/emcc-direct.sh gave another object than emcc for $src/build-sdl2/$sample_obj" >&2; exit 1; }
  # FreeType with only the modules the game's fonts need (tools/web/freetype/ftmodule.h).
  cp "$root/tools/web/freetype/ftmodule.h" "${srcdir[freetype]}/include/freetype/config/ftmodule.h"
  # Nor its own copy of zlib, which only compressed fonts (WOFF, gzip) are read with.
  sed -i 's|^#define FT_CONFIG_OPTION_USE_ZLIB$|/* #undef FT_CONFIG_OPTION_USE_ZLIB */|' \
    "${srcdir[freetype]}/include/freetype/config/ftoption.h"
  grep -q '^#define FT_CONFIG_OPTION_USE_ZLIB' "${srcdir[freetype]}/include/freetype/config/ftoption.h" &&
    { echo "fizzwhirl: cannot turn FreeType's zlib off in ${srcdir[freetype]}" >&2; exit 1; }
  lib freetype "${srcdir[freetype]}" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  lib sdl2-ttf "${srcdir[libsdl2-ttf]}" -DSDL2_DIR="$prefix.tmp/lib/cmake/SDL2" -DSDL2TTF_VENDORED=OFF \
    -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
  lib sdl2-image "${srcdir[libsdl2-image]}" -DSDL2_DIR="$prefix.tmp/lib/cmake/SDL2" -DSDL2IMAGE_VENDORED=OFF \
    -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON \
    -DSDL2IMAGE_PNG_SAVE=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF \
    -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF \
    -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
  # The header-only libraries, in a folder of their own: the system's include folder would
  # bring the host's C library headers along.
  mkdir -p "$prefix.tmp/headers"
  cp -r /usr/include/nlohmann /usr/include/CLI "$prefix.tmp/headers/"
  echo "$dscs" >"$prefix.tmp/sources.txt"
  rm -rf "$prefix"
  mv "$prefix.tmp" "$prefix"
  # The package files name the folder they were installed to; the libraries are left alone.
  grep -rlI --include='*.cmake' --include='*.pc' "$prefix.tmp" "$prefix/lib" 2>/dev/null |
    xargs -r sed -i "s#$prefix.tmp#$prefix#g"
  touch "$prefix/.complete"
  rm -rf "$src"
  # Libraries of older sources or recipes are not used again.
  for old in "$deps"/*/; do
    if [ "${old%/}" != "$prefix" ] && [ -f "$old/.complete" ]; then rm -rf "${old%/}"; fi
  done
  echo "fizzwhirl: libraries built in $(( $(date +%s) - t0 )) s into $prefix" >&2
fi
# --- end

# The game, from the same sources as the desktop build.
game=$root/build/web-game
if [ ! -f "$game/build.ninja" ] || ! grep -q "FIZZ_WEB_PREFIX:PATH=$prefix\$" "$game/CMakeCache.txt"; then
  rm -rf "$game"
  emcmake cmake -S . -B "$game" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFIZZ_WEB=ON -DFIZZ_WEB_PREFIX:PATH="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DSDL2_DIR="$prefix/lib/cmake/SDL2" "${launchers[@]}" >&2
fi
cmake --build "$game" -j "$jobs" --target fizzwhirl >&2
echo "fizzwhirl: the page is in $root/build/web"

if [ $serve -eq 1 ]; then
  echo "fizzwhirl: serving on http://127.0.0.1:$port/ (Ctrl-C stops)"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$root/build/web"
fi
