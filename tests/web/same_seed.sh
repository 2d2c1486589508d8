#!/usr/bin/env bash
# The same seed plays the same on the desktop and in the browser: PLAYS plays of the autoplay
# player headless on the desktop and headless in chromium give byte-identical log lines and
# player files, and the same digest of every body's position and angle every FRAMES frames
# (the first differing frame is where the two simulations parted). The wall-clock due times
# of notifications.json are the only thing left out, as a replay's check leaves them out.
# Usage: tests/web/same_seed.sh [SEED=1] [PLAYS=20] [FRAMES=300]
set -e
cd "$(dirname "$0")/../.."
seed=${1:-1}
plays=${2:-20}
frames=${3:-300}
[ -f build/web/index.html ] || tools/web/build.sh --no-serve >/dev/null
cmake --build build/release --target fizzwhirl >/dev/null
out=$(mktemp -d "${TMPDIR:-/tmp}/fizz-same-seed-XXXXXX")
trap 'rm -rf "$out"' EXIT
mkdir -p "$out/desktop/data"
build/release/fizzwhirl --headless --autoplay --mute --plays "$plays" --seed "$seed" --body-digests "$frames" \
  --data-dir "$out/desktop/data" >"$out/desktop/log.txt" 2>"$out/desktop/err.txt"
grep '^bodies: ' "$out/desktop/err.txt" >"$out/desktop/bodies.txt" || true
NODE_PATH=$PWD/tools/web/node_modules node tests/web/same_seed.mjs build/web "$seed" "$plays" "$frames" "$out/page"
status=0
if ! cmp -s "$out/desktop/bodies.txt" "$out/page/bodies.txt"; then
  echo "same_seed: the bodies part; the first digest that differs (desktop, then page):"
  diff "$out/desktop/bodies.txt" "$out/page/bodies.txt" | grep '^[<>]' | head -2
  status=1
fi
if ! cmp -s "$out/desktop/log.txt" "$out/page/log.txt"; then
  echo "same_seed: the log lines part (desktop <, page >):"
  diff "$out/desktop/log.txt" "$out/page/log.txt" | head -10
  status=1
fi
without_due() { jq -c 'del(.. | .due?)' "$1" 2>/dev/null || cat "$1"; }
desktop_files=$(cd "$out/desktop/data" && ls *.json *.jsonl 2>/dev/null | sort)
page_files=$(cd "$out/page/data" && ls *.json *.jsonl 2>/dev/null | sort)
if [ "$desktop_files" != "$page_files" ]; then
  echo "same_seed: the player files differ: desktop has" $desktop_files "; the page" $page_files
  status=1
fi
for f in $desktop_files; do
  [ -f "$out/page/data/$f" ] || continue
  if [ "$f" = notifications.json ]; then
    [ "$(without_due "$out/desktop/data/$f")" = "$(without_due "$out/page/data/$f")" ] && continue
  else
    cmp -s "$out/desktop/data/$f" "$out/page/data/$f" && continue
  fi
  echo "same_seed: $f differs between the desktop and the page"
  status=1
done
[ $status -eq 0 ] || exit 1
echo "same: $plays plays with seed $seed: $(wc -l <"$out/desktop/log.txt") log lines, $(wc -l <"$out/desktop/bodies.txt")" \
  "body digests and the player files ($(echo $desktop_files)) alike on the desktop and in the browser"
