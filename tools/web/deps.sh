# Sourced by tools/web/build.sh and tests/web/run.sh: the toolchain, the library sources and
# the browser of the web build, installed once.

fizz_web_sudo() {
  if [ "$(id -u)" -ne 0 ]; then sudo env DEBIAN_FRONTEND=noninteractive "$@"; else env DEBIAN_FRONTEND=noninteractive "$@"; fi
}

# Installs the Debian packages given that are not installed yet.
fizz_web_apt() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "fizzwhirl: installing ${missing[*]}" >&2
  fizz_web_sudo apt-get update -qq >&2 || return 1
  fizz_web_sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

# The libraries are built from Debian's own sources: add a source entry beside each binary
# entry of the system's archive when there is none.
fizz_web_ensure_deb_src() {
  if apt-get source --print-uris -qq libsdl2 2>/dev/null | grep -q "\.dsc'"; then return 0; fi
  local list=/etc/apt/sources.list.d/fizzwhirl-deb-src
  echo "fizzwhirl: adding source entries of the system's archive ($list.*)" >&2
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    case "$f" in */fizzwhirl-deb-src.sources) continue ;; esac
    grep -q '^Types:.*\bdeb\b' "$f" || continue
    sed -e 's/^Types:.*$/Types: deb-src/' "$f"
    echo
  done | fizz_web_sudo tee "$list.sources" >/dev/null
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list | fizz_web_sudo tee "$list.list" >/dev/null
  fi
  fizz_web_sudo apt-get update -qq >&2 || return 1
  apt-get source --print-uris -qq libsdl2 2>/dev/null | grep -q "\.dsc'" || {
    echo "fizzwhirl: the archive offers no source of libsdl2; see $list.*" >&2
    return 1
  }
}

# The environment emcc needs here: Debian's python and node modules, no sanity check per call.
fizz_web_env() {
  export EMSDK_PYTHON=/usr/bin/python3
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
  export EMCC_SKIP_SANITY_CHECK=1
}
