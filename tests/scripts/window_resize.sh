#!/usr/bin/env bash
# The real game window under a virtual display, resized at several moments of a level's load
# (0.2, 0.5 and 1 s after the start panel shows, while the curtain's clouds still open): no cloud
# may stay over the board. Read on the game's own state lines (clouds=N: clouds over the screen).
set -u
game=$1
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "Xvfb or xdotool missing"; exit 1; }
dir=$(mktemp -d)
fail() { echo "window_resize: $*"; echo "--- last state lines:"; grep '^state:' "$dir/err" 2>/dev/null | tail -5; exit 1; }
. "$(dirname "$0")/lib/window.sh"
start_display 1400x1000

for moment in 0.2 0.5 1; do
  rm -f "$dir/err"
  SDL_AUDIODRIVER=dummy "$game" --mute --trace-state --window 540x960 --seconds 60 --data-dir "$dir/d$moment" \
    >"$dir/out" 2>"$dir/err" &
  game_pid=$!
  find_window
  # The first line of the start panel: the curtain is still opening over it.
  wait_for "screen=start"
  sleep "$moment"
  xdotool windowsize "$win" 800 600
  for _ in $(seq 200); do [[ $(last) == *"PlayButton@"* ]] && [ "$(button PlayButton | cut -d' ' -f2)" -lt 600 ] && break; sleep 0.1; done
  [ "$(button PlayButton | cut -d' ' -f2)" -lt 600 ] || fail "the game never took the 800x600 size"
  seen_within 15 "screen=start" "clouds=0" || fail "clouds still over the board after a resize $moment s into the load"
  sleep 2
  [[ $(last) == *"clouds=0"* ]] || fail "clouds came back over the board"
  xdotool windowsize "$win" 540 960
  seen_within 15 "clouds=0" || fail "clouds over the board after the window went back"
  kill -TERM $game_pid
  wait $game_pid
  game_pid=
  echo "resized ${moment} s after the start panel: no cloud over the board"
done
