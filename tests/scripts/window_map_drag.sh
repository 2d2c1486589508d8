#!/usr/bin/env bash
# A drag of the level map in the real window, recorded: the map scrolls under the held pointer,
# so the node tapped after the drag lies where another node lay before it. The replay must drag
# the map the same way and open the same level; without the drag's moves it opens the other.
set -u
game=$1
content=$(cd "$(dirname "$0")/../fixtures/content" && pwd)
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "Xvfb or xdotool missing"; exit 1; }
dir=$(mktemp -d)
fail() { echo "window_map_drag: $*"; grep '^state:' "$dir/err" 2>/dev/null | tail -3; exit 1; }
. "$(dirname "$0")/lib/window.sh"
start_display
# A player with levels 1 to 9 won: the map opens at level 10, with room to scroll both ways.
mkdir "$dir/data"
won=$(for l in $(seq 1 9); do printf '{"level":%d,"state":2},' "$l"; done)
echo "{\"version\":\"1.0\",\"lives\":5,\"levelDatas\":[${won}{\"level\":10,\"state\":1}]}" >"$dir/data/UserData.json"
echo '{"Level":10}' >"$dir/data/preferences.json"
SDL_AUDIODRIVER=dummy "$game" --mute --trace-state --seconds 300 --seed 7 --content "$content" \
  --data-dir "$dir/data" --record "$dir/drag.json" >"$dir/out" 2>"$dir/err" &
game_pid=$!
find_window
node_at() { grep -o "LevelNode$2@[0-9]*,[0-9]*" <<<"$1" | sed 's/.*@//' | tr ',' ' '; }

wait_for "screen=start" "level=10"
settle
click_at $(button MapButton)
wait_for "screen=map"
settle
before=$(last)
read -r x9 y9 <<<"$(node_at "$before" 9)"
read -r x8 y8 <<<"$(node_at "$before" 8)"
[ -n "${y8:-}" ] && [ -n "${y9:-}" ] || fail "levels 8 and 9 are not both on the map"
# Drag down by the rise from level 8 to level 9, slowly enough for the window to send moves: level
# 9 comes to about where level 8 was.
rise=$((y8 - y9))
[ "$rise" -gt 20 ] || fail "level 9 is not above level 8 on the map"
xdotool mousemove --window "$win" 270 500 mousedown 1
for step in $(seq 1 12); do
  xdotool mousemove --window "$win" 270 $((500 + rise * step / 12))
  sleep 0.03
done
xdotool mouseup 1
settle
read -r x y <<<"$(node_at "$(last)" 9)"
[ -n "${y:-}" ] || fail "level 9 left the map in the drag"
[ $((y - y8)) -lt 30 ] && [ $((y8 - y)) -lt 30 ] || fail "the drag did not bring level 9 where level 8 was ($y, $y8)"
click_at "$x" "$y"
wait_for "screen=start" "level=9"
kill -INT $game_pid
wait $game_pid
status=$?
game_pid=
[ $status -eq 0 ] || fail "the windowed game exited with $status"
moves=$(grep -c '"down":true' "$dir/drag.json")
[ "$moves" -gt 3 ] || fail "the replay holds no move of the drag ($moves presses and moves)"

"$game" --headless --replay "$dir/drag.json" --content "$content" >"$dir/replayed" 2>"$dir/replay-err"
status=$?
[ $status -eq 0 ] || { echo "the replay of the drag exited with $status"; cat "$dir/replay-err"; exit 1; }
cmp -s "$dir/out" "$dir/replayed" || { echo "the replay logged otherwise"; diff "$dir/out" "$dir/replayed" | head; exit 1; }
# The same recording without the drag's moves: the map stays, and the tap opens another level.
python3 - "$dir/drag.json" "$dir/still.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
kept, held = [], False
for e in r["events"]:
    if e["down"] and held:
        continue  # a move of the held pointer
    held = e["down"]
    kept.append(e)
r["events"] = kept
json.dump(r, open(sys.argv[2], "w"))
PY
"$game" --headless --replay "$dir/still.json" --content "$content" >/dev/null 2>"$dir/still-err"
status=$?
[ $status -eq 1 ] || { echo "the replay without the drag gave exit $status, expected 1"; cat "$dir/still-err"; exit 1; }
echo "the drag replayed as recorded; without its moves the replay differs"
