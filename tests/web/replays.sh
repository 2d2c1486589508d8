#!/usr/bin/env bash
# A replay made in one build plays exactly in the other: a play by touch in headless chromium
# (the page losing and regaining focus at its end) replays on the desktop (exit 0), and with one
# tap moved it differs (exit 1); a play of the desktop's autoplay player replays in headless
# chromium as recorded, and with a tap moved the page says it differs.
# Usage: tests/web/replays.sh
set -e
cd "$(dirname "$0")/../.."
[ -f build/web/index.html ] || tools/web/build.sh --no-serve >/dev/null
cmake --build build/release --target fizzwhirl >/dev/null
game=build/release/fizzwhirl
out=$(mktemp -d "${TMPDIR:-/tmp}/fizz-web-replays-XXXXXX")
trap '[ -n "${FIZZ_KEEP:-}" ] || rm -rf "$out"' EXIT
node_run() { NODE_PATH=$PWD/tools/web/node_modules node tests/web/replays.mjs build/web "$@"; }
# Press and release number N and N+1 (the middle pair for "middle") moved to a corner, where
# they touch nothing.
moved() {
  jq --arg n "$3" '(if $n == "middle" then ((.events | length) / 4 | floor) * 2 else ($n | tonumber) end) as $i |
    .events[$i].x = 2 | .events[$i].y = 2 | .events[$i + 1].x = 2 | .events[$i + 1].y = 2' "$1" >"$2"
}
status=0

node_run record "$out/page.json"
set +e
"$game" --headless --replay "$out/page.json" >/dev/null 2>"$out/desktop.err"
got=$?
set -e
if [ $got -ne 0 ]; then
  echo "replays: the page's replay does not replay on the desktop (exit $got): $(cat "$out/desktop.err")"
  status=1
else
  echo "desktop: $(tail -1 "$out/desktop.err")"
fi
# A tap halfway through the level: one group fewer collected, and the level ends otherwise. The
# middle one of the taps that collected a group, when the page could name them.
middle=middle
[ -s "$out/page.json.counted" ] && middle=$(jq '.[length / 2 | floor]' "$out/page.json.counted")
moved "$out/page.json" "$out/page-moved.json" "$middle"
set +e
"$game" --headless --replay "$out/page-moved.json" >/dev/null 2>"$out/desktop-moved.err"
got=$?
set -e
if [ $got -ne 1 ]; then
  echo "replays: the page's replay with a tap moved gave exit $got on the desktop, not 1: $(cat "$out/desktop-moved.err")"
  status=1
else
  echo "desktop, a tap moved: $(tail -1 "$out/desktop-moved.err")"
fi

mkdir "$out/data"
"$game" --headless --autoplay --plays 1 --seed 3 --data-dir "$out/data" --record "$out/desktop.json" >/dev/null
node_run play "$out/desktop.json" >"$out/page.txt"
if ! grep -q '^status: 0$' "$out/page.txt"; then
  echo "replays: the desktop's replay did not play as recorded in the page: $(cat "$out/page.txt")"
  status=1
else
  head -1 "$out/page.txt"
fi
# The start panel's PLAY: the level never starts.
moved "$out/desktop.json" "$out/desktop-moved.json" 0
node_run play "$out/desktop-moved.json" >"$out/page-moved.txt"
if ! grep -q '^status: 1$' "$out/page-moved.txt"; then
  echo "replays: the desktop's replay with PLAY moved did not differ in the page: $(cat "$out/page-moved.txt")"
  status=1
else
  echo "page, PLAY moved: $(head -1 "$out/page-moved.txt" | sed 's/^page: //')"
fi
[ $status -eq 0 ] && echo "replays: alike both ways between the desktop and the browser"
exit $status
