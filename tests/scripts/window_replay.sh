#!/usr/bin/env bash
# A play in the real window, through the window system, recorded; the replay then plays
# headless and in a window with the same log and player files, and the same replay with one
# press moved by 50 pixels is told apart (exit 1). The player's settings remember another
# window size: neither the recording nor the replays may open at it or write it.
set -u
game=$1
content=$(cd "$(dirname "$0")/../fixtures/content" && pwd)
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "Xvfb or xdotool missing"; exit 1; }
dir=$(mktemp -d)
fail() { echo "window_replay: $*"; grep '^state:' "$dir/err" 2>/dev/null | tail -3; cat "$dir/out" 2>/dev/null; exit 1; }
. "$(dirname "$0")/lib/window.sh"
start_display
# A player part-way through, on the first of the test content's quick wins (one colour: the
# first tap on the heap wins), so the play reaches its end and the log shows what the taps did.
mkdir "$dir/data"
echo '{"version":"1.0","lives":5,"levelDatas":[{"level":1,"state":2},{"level":2,"state":1}]}' >"$dir/data/UserData.json"
echo '{"Level":2}' >"$dir/data/preferences.json"
echo '{"window":[500,700]}' >"$dir/data/settings.json"
SDL_AUDIODRIVER=dummy "$game" --mute --trace-state --seconds 300 --seed 7 --content "$content" \
  --data-dir "$dir/data" --record "$dir/window.json" >"$dir/out" 2>"$dir/err" &
game_pid=$!
find_window

# PLAY, pressed 20 pixels below its middle: the same press 50 pixels lower is off the button
# (100 high), so the moved replay never starts the play.
wait_for "screen=start" "level=2"
settle
read -r px py <<<"$(button PlayButton)"
[ -n "${py:-}" ] || fail "no PLAY button on the start panel"
py=$((py + 20))
click_at "$px" "$py"
wait_for "screen=playing" "level=2"
# The first of the test content's quick wins: one colour, so a tap on any group of the settled
# heap wins. Take a fresh group if the heap moved between the line and the click.
for attempt in 1 2 3 4 5; do
  wait_for "screen=playing" "settled=1"
  group=$(field group | tr ',' ' ')
  [ -n "$group" ] || fail "no group to tap on a settled board"
  click_at $group
  for _ in $(seq 300); do grep -q "LevelCompleted : Level : Level2" "$dir/out" && break; sleep 0.1; done
  grep -q "LevelCompleted : Level : Level2" "$dir/out" && break
done
grep -q "LevelCompleted : Level : Level2" "$dir/out" || fail "the windowed play did not win level 2"
# SIGINT, as Ctrl-C gives: the run ends as when the window is closed, and the replay is written.
kill -INT $game_pid
wait $game_pid
status=$?
game_pid=
[ $status -eq 0 ] || fail "the windowed game exited with $status"
[ -f "$dir/window.json" ] || fail "no replay was written"
presses=$(grep -c '"down":true' "$dir/window.json")
[ "$presses" -ge 2 ] || fail "the replay holds $presses presses, expected PLAY and a tap"

"$game" --headless --replay "$dir/window.json" --content "$content" --data-dir "$dir/player" \
  >"$dir/replayed" 2>"$dir/replay-err"
status=$?
[ $status -eq 0 ] || { echo "the replay exited with $status"; cat "$dir/replay-err"; exit 1; }
cmp -s "$dir/out" "$dir/replayed" || { echo "the replay logged otherwise"; diff "$dir/out" "$dir/replayed" | head; exit 1; }
[ ! -e "$dir/player" ] || { echo "the replay touched the data folder it was given"; exit 1; }
grep -qx '{"window":\[500,700\]}' "$dir/data/settings.json" || { echo "the recording rewrote the window size"; exit 1; }

# Watched in a window, at real speed: it opens at the recorded size, not the remembered one, so
# the presses land where they were made, and it leaves the player files as the headless one.
SDL_AUDIODRIVER=dummy timeout 300 "$game" --mute --replay "$dir/window.json" --content "$content" \
  >"$dir/watched" 2>"$dir/watch-err"
status=$?
[ $status -eq 0 ] || { echo "the replay watched in a window exited with $status"; cat "$dir/watch-err"; exit 1; }
grep -q "as recorded" "$dir/watch-err" || { echo "no verdict from the watched replay"; cat "$dir/watch-err"; exit 1; }
cmp -s "$dir/out" "$dir/watched" || { echo "the watched replay logged otherwise"; diff "$dir/out" "$dir/watched" | head; exit 1; }

# The press that clicked PLAY, 50 pixels lower: off the button, so the play never starts and
# is never won.
line=$(grep -n "\"down\":true,\"x\":$px.0,\"y\":$py.0" "$dir/window.json" | tail -1 | cut -d: -f1)
[ -n "$line" ] || fail "no press on PLAY in the replay"
sed "${line}s/\"y\":$py.0/\"y\":$((py + 50)).0/" "$dir/window.json" >"$dir/moved.json"
"$game" --headless --replay "$dir/moved.json" --content "$content" >/dev/null 2>"$dir/moved-err"
status=$?
[ $status -eq 1 ] || { echo "the moved press gave exit $status, expected 1"; cat "$dir/moved-err"; exit 1; }
grep -q "differs" "$dir/moved-err" || { echo "the moved press was not named"; cat "$dir/moved-err"; exit 1; }
echo "window play recorded with $presses presses, replayed headless and in a window as recorded; a moved press detected"
