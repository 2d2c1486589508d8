#!/usr/bin/env bash
# Opens the real game window under a virtual display, clicks PLAY through the window system,
# and checks that the button reacted.
set -u
game=$1
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "Xvfb or xdotool missing"; exit 1; }
dir=$(mktemp -d)
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb $game_pid 2>/dev/null; rm -rf "$dir"' EXIT
sleep 1
DISPLAY=$display FIZZ_TRACE_UI=1 SDL_AUDIODRIVER=dummy "$game" --mute --seconds 120 --data-dir "$dir" \
  >"$dir/out" 2>"$dir/err" &
game_pid=$!
for _ in $(seq 50); do
  win=$(DISPLAY=$display xdotool search --name '^Fizzwhirl$' 2>/dev/null | head -1)
  [ -n "$win" ] && break
  sleep 0.2
done
[ -n "${win:-}" ] || { echo "no window titled Fizzwhirl"; cat "$dir/err"; exit 1; }
# The splash and the curtain take about four seconds of game time, more on a busy machine:
# click where PLAY sits on the start panel until the button reports the click.
sleep 4
clicked=no
for _ in $(seq 40); do
  DISPLAY=$display xdotool mousemove --window "$win" 270 615 click 1
  sleep 1
  if grep -q "ui: clicked PlayButton" "$dir/err"; then clicked=yes; break; fi
done
# SIGTERM asks the game to quit as the window manager would: a normal end.
kill -TERM $game_pid
wait $game_pid
status=$?
[ $clicked = yes ] || { echo "the click did not reach the PLAY button"; cat "$dir/err"; exit 1; }
[ $status -eq 0 ] || { echo "game exited with $status"; cat "$dir/err"; exit 1; }
grep -q "LevelStarted : Level : Level1" "$dir/out" || { echo "the game did not start a level"; exit 1; }
echo "window opened, PLAY clicked"
