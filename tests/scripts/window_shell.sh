#!/usr/bin/env bash
# Drives the real game window under a virtual display through the shell: from the start panel to
# the level map, picks level 2 (a replay below the frontier), plays it, pauses with Esc, resumes,
# pauses again and quits from the pause panel. Every step is checked on the game's own state
# lines (--trace-state on standard error), and the click positions come from them too.
set -u
game=$1
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "Xvfb or xdotool missing"; exit 1; }
dir=$(mktemp -d)
fail() { echo "window_shell: $*"; echo "--- last state lines:"; grep '^state:' "$dir/err" 2>/dev/null | tail -5; exit 1; }
. "$(dirname "$0")/lib/window.sh"
start_display

# A player who has won levels 1 and 2: the frontier is level 3.
printf '{"version":"1.0","lives":5,"levelDatas":[{"level":1,"state":2},{"level":2,"state":2},{"level":3,"state":1}]}' \
  >"$dir/UserData.json"
printf '{"Level":3}' >"$dir/preferences.json"

SDL_AUDIODRIVER=dummy "$game" --mute --trace-state --seed 5 --data-dir "$dir" >"$dir/out" 2>"$dir/err" &
game_pid=$!
find_window

wait_for "screen=start" "level=3" "frontier=3"
echo "start panel: level 3"
click MapButton
wait_for "screen=map"
echo "level map open"
click LevelNode2
wait_for "screen=start" "level=2" "frontier=3"
echo "level 2 picked, its start panel shown"
click PlayButton
wait_for "screen=playing" "level=2"
for move in 1 2; do
  # A busy machine can let the heap shift between the line and the click: take a fresh group
  # and try again, a few times, before calling it a fault.
  took=no
  for attempt in 1 2 3; do
    wait_for "screen=playing" "settled=1"
    before=$(field moves)
    group=$(field group | tr ',' ' ')
    [ -n "$group" ] || fail "no group to tap on a settled board"
    click_at $group
    for _ in $(seq 200); do [ "$(field moves)" = $((before - 1)) ] && break; sleep 0.1; done
    if [ "$(field moves)" = $((before - 1)) ]; then took=yes; break; fi
    echo "tap $move, attempt $attempt at $group took no move; trying a fresh group"
  done
  [ $took = yes ] || fail "three taps on groups took no move (moves $(field moves))"
  echo "tap $move took a move: $(field moves) left"
done

xdotool windowfocus --sync "$win" 2>/dev/null
xdotool key --clearmodifiers Escape
wait_for "screen=paused"
paused_t=$(field t)
moves_paused=$(field moves)
echo "paused with Esc at game time $paused_t"
sleep 1.5
# A tap on the dimmed board while paused: it must not take a move.
click_at 60 900
sleep 0.5
[ "$(field moves)" = "$moves_paused" ] || fail "a tap while paused took a move"
click ResumeButton
wait_for "screen=playing"
resumed_t=$(field t)
awk -v a="$paused_t" -v b="$resumed_t" 'BEGIN { exit !(b - a < 0.1) }' ||
  fail "game time ran while paused ($paused_t -> $resumed_t)"
echo "resumed; game time stood still ($paused_t -> $resumed_t)"

# On a busy machine a click can come to nothing; the button stays where it was, so press it
# again, a few times, before calling it a fault (once it has paused, the spot is the dimmer).
for attempt in 1 2 3; do
  click PauseButton
  seen_within 15 "screen=paused" && break
  echo "the pause button, attempt $attempt, did not pause; pressing it again"
done
wait_for "screen=paused"
click QuitButton
for _ in $(seq 50); do kill -0 $game_pid 2>/dev/null || break; sleep 0.2; done
kill -0 $game_pid 2>/dev/null && fail "QUIT did not end the game"
wait $game_pid
status=$?
game_pid=
[ $status -eq 0 ] || { tail -40 "$dir/err" | grep -v "^state:"; fail "game exited with $status"; }
grep -q "LevelStarted : Level : Level2" "$dir/out" || fail "level 2 was not started"
[ "$(cat "$dir/preferences.json")" = '{"Level":3}' ] || fail "the frontier moved: $(cat "$dir/preferences.json")"
echo "quit from the pause panel; the frontier stayed at level 3"
