#!/usr/bin/env bash
# Records the golden replays in tests/fixtures/replays again. Run it after a change that alters
# play on purpose (physics, spawning, the autoplay player, the test content), then review the
# new files with git diff and commit them with the change.
# Usage: tools/record-golden-replays.sh [GAME_BINARY=build/release/fizzwhirl]
# Each replay is one play by the autoplay player on the test content; a replay whose play no
# longer shows what it is kept for (a win, a loss, a chain reaction) stops the script: pick
# another seed in the table below.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
game=${1:-$root/build/release/fizzwhirl}
content=$root/tests/fixtures/content
out=$root/tests/fixtures/replays
# name, level, seed, the log line it must show, a chain reaction (yes/no)
golden=(
  "chain-reaction-win 6 10 LevelCompleted yes"
  "loss 6 1 LevelFailed no"
  "two-map-drops 7 1 LevelCompleted no"
)
dir=$(mktemp -d "${TMPDIR:-/tmp}/fizz-golden-XXXXXX")
trap 'rm -rf "$dir"' EXIT
mkdir -p "$out"
for entry in "${golden[@]}"; do
  read -r name level seed line chain <<<"$entry"
  data=$dir/$name
  mkdir "$data"
  printf '{"Level":%d}' "$level" >"$data/preferences.json"
  FIZZ_TRACE_PLAY=1 "$game" --headless --autoplay --mute --plays 1 --seconds 300 --seed "$seed" \
    --content "$content" --data-dir "$data" --record "$dir/$name.json" >"$dir/$name.out" 2>"$dir/$name.err"
  grep -q "^$line : Level : Level$level\$" "$dir/$name.out" || { echo "$name: the play no longer ends in $line"; exit 1; }
  if [ "$chain" = yes ] && ! grep -q "^play: chain reaction" "$dir/$name.err"; then
    echo "$name: the play no longer holds a chain reaction"
    exit 1
  fi
  mv "$dir/$name.json" "$out/$name.json"
  echo "recorded $out/$name.json (level $level, seed $seed)"
done
