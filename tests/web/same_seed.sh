#!/usr/bin/env bash
# Plays one seed twice, on the desktop headless and in headless chromium, and compares the
# game's log lines. A measurement, not a test: the two C libraries' sinf, cosf and atan2f
# differ in the last bit for a few inputs in a thousand, and once a rotating body takes one
# of them the two games part. Usage: tests/web/same_seed.sh [SEED] [PLAYS]
set -e
cd "$(dirname "$0")/../.."
seed=${1:-1}
plays=${2:-3}
tests/web/run.sh >/dev/null  # builds the page and checks it works
cmake --build build/release --target fizzwhirl >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
build/release/fizzwhirl --headless --autoplay --plays "$plays" --seed "$seed" --data-dir "$out/data" >"$out/desktop.txt"
NODE_PATH=$PWD/tools/web/node_modules node tests/web/same_seed.mjs build/web "$seed" "$plays" >"$out/page.txt"
if cmp -s "$out/desktop.txt" "$out/page.txt"; then
  echo "same: $(wc -l <"$out/desktop.txt") log lines of $plays plays with seed $seed"
else
  echo "they part:"
  diff "$out/desktop.txt" "$out/page.txt" | head -20
  exit 1
fi
