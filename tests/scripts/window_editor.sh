#!/usr/bin/env bash
# The level editor in the real window under a virtual display: a goal raised, the bot's
# verdict from its worker processes, the draft played and the editor again, then back to the
# game, all clicked through the window system where the game says each button is. Every wait
# is on the game's own output.
set -u
game=$1
content=$(cd "$(dirname "$0")/../fixtures/content" && pwd)
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "Xvfb or xdotool missing"; exit 1; }
dir=$(mktemp -d)
fail() {
  echo "$*"
  echo "-- standard output:"; tail -20 "$dir/out" 2>/dev/null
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

FIZZ_TRACE_UI=1 SDL_AUDIODRIVER=dummy stdbuf -oL "$game" --mute --seconds 600 --data-dir "$dir/data" \
  --content "$content" --editor 4 >"$dir/out" 2>"$dir/err" &
game_pid=$!
find_window

# Clicks a button at its latest place until the game reports one more click of it.
at() { grep -o "^ui: $1 at [0-9]*,[0-9]*" "$dir/err" | tail -1 | sed 's/.* at //'; }
clicks() { grep -c "^ui: clicked $1\$" "$dir/err"; }
click() {
  local name=$1 before
  before=$(clicks "$name")
  usable() { [ -n "$(at "$name")" ]; }
  within 60 usable || fail "the button $name never became usable"
  more() { [ "$(clicks "$name")" -gt "$before" ]; }
  for _ in $(seq 20); do
    local p; p=$(at "$name")
    xdotool mousemove --window "$win" "${p%,*}" "${p#*,}" click 1
    within 3 more && return 0
  done
  fail "the click at $(at "$name") did not reach $name"
}
seen() { grep -q "$1" "$dir/out"; }

click Goal0Up
click BotButton
within 240 seen "^EditorVerdict : Level : 4 : WIN [0-9]* %" || fail "no verdict from the bot"
click PlayButton
within 60 seen "LevelStarted : Level : Level4" || fail "PLAY did not start the draft"
click EditorReturnButton
# The editor's screen again: its BACK button back in its place after the curtain.
sleep 2
click BackButton
within 60 seen "LevelStarted : Level : Level1" || fail "BACK did not return to the player's own level"

kill -TERM $game_pid
wait $game_pid
status=$?
game_pid=
[ $status -eq 0 ] || fail "game exited with $status"
echo "editor: $(grep -o '^EditorVerdict.*' "$dir/out" | tail -1); draft played and left"
