# Sourced by ./play, ./test and ./run-benchmarks: installs the Debian packages the build needs, once.
# Usage: fizz_ensure_deps [extra packages...]
fizz_ensure_deps() {
  local pkgs=(libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev nlohmann-json3-dev
              libcli11-dev fonts-dejavu-core libgtest-dev libgmock-dev libbenchmark-dev
              cmake g++ ninja-build dpkg-dev patch "$@")
  local missing=()
  local p
  for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "fizzwhirl: installing ${missing[*]}" >&2
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq >&2 || return 1
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >&2 || return 1
}

# Configures and builds a preset; the configure step runs only when the build tree is new.
fizz_build() {
  local preset=$1; shift
  if [ ! -f "build/$preset/build.ninja" ]; then
    cmake --preset "$preset" >&2 || return 1
  fi
  cmake --build --preset "$preset" "$@" >&2
}
