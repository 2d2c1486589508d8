# Sourced by the window tests: a virtual display, the game's window, and waits on the game's own
# state lines (--trace-state on standard error, in "$dir/err"), never on the clock alone.
# The sourcing script sets dir, and game_pid once the game runs, and defines fail.

# Starts Xvfb on a display the server itself picks free (two tests at once never share one),
# exports DISPLAY and waits until it takes clients. Screen size: $1, default 600x1000.
# The EXIT trap stops the display and the game and removes "$dir".
start_display() {
  game_pid=
  Xvfb -displayfd 3 -screen 0 "${1:-600x1000}x24" -nolisten tcp 3>"$dir/display" >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill $xvfb $game_pid 2>/dev/null; rm -rf "$dir"' EXIT
  for _ in $(seq 300); do [ -s "$dir/display" ] && break; sleep 0.1; done
  [ -s "$dir/display" ] || fail "the virtual display did not start"
  display=:$(head -1 "$dir/display")
  export DISPLAY=$display
  for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && return 0; sleep 0.1; done
  fail "the virtual display never took a client"
}

# Sets win to the game's window, waiting for it to open.
find_window() {
  # A loaded two-core machine can take well over 20 s to open the first window.
  for _ in $(seq 300); do
    win=$(xdotool search --name '^Fizzwhirl$' 2>/dev/null | head -1)
    [ -n "$win" ] && return 0
    sleep 0.2
  done
  fail "no window titled Fizzwhirl"
}

last() { grep '^state:' "$dir/err" | tail -1; }
# Waits until the latest state line matches every pattern given (up to 60 s).
wait_for() { seen_within 60 "$@" || fail "timed out waiting for: $*"; }
field() { last | tr ' ' '\n' | sed -n "s/^$1=//p"; }
button() { last | sed -n "s/.*buttons=\([^ ]*\).*/\1/p" | tr ';' '\n' | sed -n "s/^$1@//p" | tr ',' ' '; }
click_at() { xdotool mousemove --window "$win" $1 $2 click 1; }
# Clicks the button named, where it came to rest.
click() {
  local at
  settle
  at=$(button "$1")
  [ -n "$at" ] || fail "no button $1 on screen"
  click_at $at
}
# Waits until no new state line has come for a moment: a panel still growing prints its buttons'
# places frame by frame, and a click must go where the button comes to rest.
settle() {
  local a b
  for _ in $(seq 50); do
    a=$(last)
    sleep 0.4
    b=$(last)
    [ "$a" = "$b" ] && return 0
  done
  fail "the screen never came to rest"
}

# Waits up to N seconds for the latest state line to match every pattern; the status says
# whether it did.
seen_within() {
  local n=$1
  shift
  for _ in $(seq $((n * 5))); do
    local line ok=yes
    line=$(last)
    for p in "$@"; do [[ $line == *"$p"* ]] || ok=no; done
    [ $ok = yes ] && return 0
    kill -0 $game_pid 2>/dev/null || fail "the game ended while waiting for: $*"
    sleep 0.2
  done
  return 1
}
