#!/usr/bin/env bash
# The compiler launcher of the browser build: a plain compile of one source (-c) goes straight to
# the clang that emcc would run, with the very flags emcc would give it, so that emcc's python
# start is not paid once per file (a third of SDL's compile time). Anything else (a link,
# preprocessing, an emcc setting, a flag that changes what emcc adds) is handed to emcc itself.
#
# Usage, as CMake calls a launcher: emcc-direct.sh [LAUNCHER...] emcc|em++ ARGS...
# (LAUNCHER: a compiler cache, which then caches the clang command.)
#
# The flags emcc adds depend on the few options below (exceptions, the link across files,
# visibility, optimising for size); for each set of them emcc is asked once, with EM_COMPILER_WRAPPER naming this
# script, to compile an empty file, and the command it runs is kept in .emcc-direct/ of the
# build folder. A kept command is what emcc itself runs, so the objects are the same byte for
# byte (tools/web/build.sh checks one of SDL's).
set -e
if [ -n "${FIZZ_EMCC_DIRECT_RECORD:-}" ]; then
  # Called by emcc as its compiler wrapper during a probe: the command, one argument a line.
  printf '%s\n' "$@" >"$FIZZ_EMCC_DIRECT_RECORD"
  exec "$@"
fi

launcher=()
while [ $# -gt 0 ]; do
  case "${1##*/}" in
    emcc | em++) break ;;
  esac
  launcher+=("$1")
  shift
done
if [ $# -eq 0 ]; then
  echo "emcc-direct.sh: no emcc or em++ in the command: ${launcher[*]}" >&2
  exit 2
fi
em=$1
shift

fallback() { exec "${launcher[@]}" "$em" "$@"; }
# emcc also reads flags from the environment.
[ -z "${EMCC_CFLAGS:-}" ] && [ -z "${EMMAKEN_CFLAGS:-}" ] || fallback "$@"

compile=0 sources=0 mode=() args=() expect_value=0
for a in "$@"; do
  if [ $expect_value -eq 1 ]; then
    args+=("$a")
    expect_value=0
    continue
  fi
  case "$a" in
    -c) compile=1 ;;
    -o | -MT | -MF | -MQ | -x | -include | -Xclang | -isystem | -iquote | -idirafter)
      expect_value=1 ;;
    # The options emcc reads to choose the flags it adds.
    # (-Os or -Oz anywhere, even before another -O, makes it add -fno-inline-functions.)
    -fexceptions | -fno-exceptions | -fignore-exceptions | -fwasm-exceptions | -flto | -flto=* | -fno-lto | -fvisibility* | -Os | -Oz)
      mode+=("$a") ;;
    # emcc's own warning switch, which it takes out of the command.
    -Wwarn-absolute-paths | -Wno-warn-absolute-paths) continue ;;
    # Settings, emcc's long options, and flags that change what it adds or does.
    -s* | --* | -m* | -pthread | -fPIC | -fpic | -g* | -E | -S | -emit-* | -shared | -static | -l* | -L* | -Wl,* | -v | -###)
      case "$a" in
        -std=* | -MD | -MMD) ;;
        *) fallback "$@" ;;
      esac ;;
    -*) ;;
    *.c | *.cpp | *.cc | *.cxx | *.C | *.h | *.hpp | *.hxx) sources=$((sources + 1)) ;;
    *) fallback "$@" ;;
  esac
  args+=("$a")
done
[ $compile -eq 1 ] && [ $sources -eq 1 ] && [ $expect_value -eq 0 ] || fallback "$@"

# The probe: emcc compiling an empty file with the same options; what it runs before the marker
# is the compiler and the flags it adds. Kept per build folder, and made again when the toolchain
# is newer than it. Only shell builtins on this path: it runs once per file.
key=${em##*/}
for m in "${mode[@]}"; do key+=_${m//[^A-Za-z0-9=]/}; done
dir=.emcc-direct
kept=$dir/$key
toolchain=$(command -v "$em")
if [ ! -s "$kept" ] || [ "$toolchain" -nt "$kept" ]; then
  mkdir -p "$dir"
  probe=$(mktemp -d "$dir/probe-XXXXXX")
  case "${em##*/}" in em++) src=$probe/empty.cpp ;; *) src=$probe/empty.c ;; esac
  : >"$src"
  if ! FIZZ_EMCC_DIRECT_RECORD=$probe/command EM_COMPILER_WRAPPER=$(readlink -f "$0") \
       "$em" -DFIZZ_EMCC_DIRECT_PROBE "${mode[@]}" -c "$src" -o "$probe/empty.o" >/dev/null 2>&1 ||
     ! grep -qx -- -DFIZZ_EMCC_DIRECT_PROBE "$probe/command"; then
    rm -rf "$probe"
    fallback "$@"
  fi
  sed '/^-DFIZZ_EMCC_DIRECT_PROBE$/,$d' "$probe/command" >"$probe/prefix"
  mv "$probe/prefix" "$kept"
  rm -rf "$probe"
fi
mapfile -t prefix <"$kept"
exec "${launcher[@]}" "${prefix[@]}" "${args[@]}"
