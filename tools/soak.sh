#!/usr/bin/env bash
# Soak: the autoplay player plays N levels end to end in one process, and the run must end
# clean: exit 0, no sanitizer report (address, leak, undefined behaviour), no failed check,
# and in a build with checks on, the pools' books audited twice a play (at the game-over
# press and once the pools have taken everything back).
# Usage: tools/soak.sh GAME_BINARY [PLAYS=1000] [SEED=1] [CONTENT_DIR | losing]
# The autoplay player wins the shipped levels; "losing" soaks lost plays and RETRY instead, on
# the shipped content with two moves a level (set with jq), and fails unless most plays were lost.
# Prints one closing line: "soak: plays=N wins=N losses=N checks=N sanitizer_reports=N wall_s=X".
set -u
game=${1:?usage: tools/soak.sh GAME_BINARY [PLAYS] [SEED] [CONTENT_DIR or losing]}
plays=${2:-1000}
seed=${3:-1}
dir=$(mktemp -d "${TMPDIR:-/tmp}/fizz-soak-XXXXXX")
trap 'rm -rf "$dir"' EXIT
content=()
losing=no
if [ "${4:-}" = losing ]; then
  losing=yes
  command -v jq >/dev/null || { echo "soak FAILED: the losing soak needs jq to edit levels.json"; exit 1; }
  cp -rL "$(dirname "$0")/../assets" "$dir/losing"
  # Edited as JSON, so that the file's layout cannot turn this back into a winning soak.
  jq -e '.levels |= map(.moves = 2) | if (.levels | length) > 0 then . else error("no levels") end' \
    "$(dirname "$0")/../assets/levels.json" >"$dir/losing/levels.json" ||
    { echo "soak FAILED: cannot set the moves of levels.json"; exit 1; }
  content=(--content "$dir/losing")
elif [ -n "${4:-}" ]; then
  content=(--content "$4")
fi
# Leaks are reported at exit and make the exit status non-zero; undefined behaviour stops the
# run at its first report (the sanitizer build also compiles with -fno-sanitize-recover).
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
start=$(date +%s%N)
"$game" --headless --autoplay --plays "$plays" --seed "$seed" --data-dir "$dir/data" --stats "${content[@]}" \
  >"$dir/out" 2>"$dir/err"
status=$?
wall=$(awk -v a="$start" -v b="$(date +%s%N)" 'BEGIN { printf "%.1f", (b - a) / 1e9 }')
reports=$(grep -cE "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:" "$dir/err")
stats=$(grep '^stats:' "$dir/err" | tail -1)
field() { sed -n "s/.* $1=\([0-9]*\).*/\1/p" <<<"$stats"; }
printf 'soak: plays=%s wins=%s losses=%s checks=%s sanitizer_reports=%s wall_s=%s seed=%s\n' \
  "$(field plays)" "$(field wins)" "$(field losses)" "$(field checks)" "$reports" "$wall" "$seed"
fail() {
  echo "soak FAILED: $*"
  grep -v '^stats:' "$dir/err" | head -60
  exit 1
}
[ "$status" -eq 0 ] || fail "the game exited with status $status"
[ "$reports" -eq 0 ] || fail "$reports sanitizer reports"
grep -q "check failed" "$dir/err" && fail "a check failed"
[ -n "$stats" ] || fail "no stats line"
[ "$(field plays)" = "$plays" ] || fail "plays=$(field plays), expected $plays"
[ $(( $(field wins) + $(field losses) )) = "$plays" ] || fail "wins and losses do not add up to $plays plays"
# Two moves rarely meet a goal: most plays must have been lost, and retried.
if [ $losing = yes ] && [ $(( 2 * $(field losses) )) -le "$plays" ]; then
  fail "only $(field losses) of $plays plays lost: the soak did not soak losses"
fi
# Checks are compiled only into debug and sanitizer builds; where they are, every play
# ends with at least the check at the press.
checks=$(field checks)
if [ "$checks" != 0 ] && [ "$checks" -lt "$plays" ]; then fail "only $checks balance checks in $plays plays"; fi
exit 0
