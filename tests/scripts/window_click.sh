#!/usr/bin/env bash
# Opens the real game window under a virtual display, clicks PLAY through the window system
# where the game says the button is, and checks that the button reacted and a level started.
# Every wait is on the game's own output; the time limits only catch a game that hangs.
set -u
game=$1
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "Xvfb or xdotool missing"; exit 1; }
dir=$(mktemp -d)
fail() {
  echo "$*"
  echo "-- standard error:"; tail -40 "$dir/err" 2>/dev/null
  exit 1
}
# Polls a condition ten times a second, for at most $1 seconds.
within() {
  local limit=$(( $1 * 10 )); shift
  for _ in $(seq "$limit"); do
    "$@" && return 0
    kill -0 "$game_pid" 2>/dev/null || [ -z "$game_pid" ] || return 1
    sleep 0.1
  done
  return 1
}

. "$(dirname "$0")/lib/window.sh"
start_display

# Standard output line by line, so that the level's start can be read while the game runs.
FIZZ_TRACE_UI=1 SDL_AUDIODRIVER=dummy stdbuf -oL "$game" --mute --seconds 600 --data-dir "$dir/data" \
  >"$dir/out" 2>"$dir/err" &
game_pid=$!
find_window

# The game reports where each usable button is, again whenever it moves (the start panel slides
# in after the splash and the curtain). Click the latest place until the button reports a click.
play_at() { grep -o '^ui: PlayButton at [0-9]*,[0-9]*' "$dir/err" | tail -1 | sed 's/.* at //'; }
clicked() { grep -q "ui: clicked PlayButton" "$dir/err"; }
usable() { [ -n "$(play_at)" ]; }
within 120 usable || fail "the PLAY button never became usable"
for _ in $(seq 20); do
  at=$(play_at)
  xdotool mousemove --window "$win" "${at%,*}" "${at#*,}" click 1
  within 5 clicked && break
done
clicked || fail "the click at $(play_at) did not reach the PLAY button"
started() { grep -q "LevelStarted : Level : Level1" "$dir/out"; }
within 120 started || fail "the game did not start a level after PLAY"

# SIGTERM asks the game to quit as the window manager would: a normal end.
kill -TERM $game_pid
wait $game_pid
status=$?
game_pid=
[ $status -eq 0 ] || fail "game exited with $status"
echo "window opened, PLAY clicked at $(play_at), level 1 started"
