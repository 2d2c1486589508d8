#!/usr/bin/env bash
# A play in the real window, through the window system, recorded; the replay then plays
# headless with the same log and player files, and the same replay with one press moved by 50
# pixels is told apart (exit 1).
set -u
game=$1
content=$(cd "$(dirname "$0")/../fixtures/content" && pwd)
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "Xvfb or xdotool missing"; exit 1; }
dir=$(mktemp -d)
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
game_pid=
trap 'kill $xvfb $game_pid 2>/dev/null; rm -rf "$dir"' EXIT
sleep 1
# A player part-way through, on the first of the test content's quick wins (one colour: the
# first tap on the heap wins), so the play reaches its end and the log shows what the taps did.
mkdir "$dir/data"
echo '{"version":"1.0","lives":5,"levelDatas":[{"level":1,"state":2},{"level":2,"state":1}]}' >"$dir/data/UserData.json"
echo '{"Level":2}' >"$dir/data/preferences.json"
DISPLAY=$display FIZZ_TRACE_UI=1 SDL_AUDIODRIVER=dummy "$game" --mute --seconds 300 --seed 7 --content "$content" \
  --data-dir "$dir/data" --record "$dir/window.json" >"$dir/out" 2>"$dir/err" &
game_pid=$!
for _ in $(seq 50); do
  win=$(DISPLAY=$display xdotool search --name '^Fizzwhirl$' 2>/dev/null | head -1)
  [ -n "$win" ] && break
  sleep 0.2
done
[ -n "${win:-}" ] || { echo "no window titled Fizzwhirl"; cat "$dir/err"; exit 1; }
# As in window_click.sh: click on PLAY until the button reports the click; 5 pixels below
# its middle, so that the same press 50 pixels lower is off the button (100 high).
sleep 4
clicked=no
for _ in $(seq 40); do
  DISPLAY=$display xdotool mousemove --window "$win" 270 625 click 1
  sleep 1
  if grep -q "ui: clicked PlayButton" "$dir/err"; then clicked=yes; break; fi
done
[ $clicked = yes ] || { echo "the click did not reach the PLAY button"; cat "$dir/err"; exit 1; }
# A few taps on the heap, wherever its bubbles are by then.
for at in "200 820" "320 840" "150 760" "400 800" "260 880"; do
  sleep 1.5
  DISPLAY=$display xdotool mousemove --window "$win" $at click 1
done
sleep 1
kill -TERM $game_pid
wait $game_pid
status=$?
game_pid=
[ $status -eq 0 ] || { echo "the windowed game exited with $status"; cat "$dir/err"; exit 1; }
[ -f "$dir/window.json" ] || { echo "no replay was written"; cat "$dir/err"; exit 1; }
grep -q "LevelCompleted : Level : Level2" "$dir/out" || { echo "the windowed play did not win level 2"; cat "$dir/out"; exit 1; }
presses=$(grep -c '"down":true' "$dir/window.json")
[ "$presses" -ge 6 ] || { echo "the replay holds $presses presses, expected PLAY and five taps"; exit 1; }

"$game" --headless --replay "$dir/window.json" --content "$content" --data-dir "$dir/player" \
  >"$dir/replayed" 2>"$dir/replay-err"
status=$?
[ $status -eq 0 ] || { echo "the replay exited with $status"; cat "$dir/replay-err"; exit 1; }
cmp -s "$dir/out" "$dir/replayed" || { echo "the replay logged otherwise"; diff "$dir/out" "$dir/replayed" | head; exit 1; }
[ ! -e "$dir/player" ] || { echo "the replay touched the data folder it was given"; exit 1; }

# The press that clicked PLAY, 50 pixels lower: off the button, so the play never starts and
# is never won.
line=$(grep -n '"down":true,"x":270.0,"y":625.0' "$dir/window.json" | tail -1 | cut -d: -f1)
[ -n "$line" ] || { echo "no press on PLAY in the replay"; exit 1; }
sed "${line}s/\"y\":625.0/\"y\":675.0/" "$dir/window.json" >"$dir/moved.json"
"$game" --headless --replay "$dir/moved.json" --content "$content" >/dev/null 2>"$dir/moved-err"
status=$?
[ $status -eq 1 ] || { echo "the moved press gave exit $status, expected 1"; cat "$dir/moved-err"; exit 1; }
grep -q "differs" "$dir/moved-err" || { echo "the moved press was not named"; cat "$dir/moved-err"; exit 1; }
echo "window play recorded with $presses presses, replayed headless as recorded; a moved press detected"
