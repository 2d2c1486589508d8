#!/usr/bin/env bash
# The window remembers its size between runs, and F11's full screen is not taken for it.
set -u
game=$1
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "Xvfb or xdotool missing"; exit 1; }
dir=$(mktemp -d)
fail() { echo "window_size: $*"; cat "$dir/err" 2>/dev/null; exit 1; }
. "$(dirname "$0")/lib/window.sh"
start_display 1400x1000
run() {  # run ARGS...: the game in the window until it quits by itself
  DISPLAY=$display SDL_AUDIODRIVER=dummy "$game" --mute --data-dir "$dir/d" "$@" >>"$dir/out" 2>>"$dir/err"
}
png_size() { python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' "$1"; }

run --window 700x500 --seconds 2 || { echo "first run failed"; cat "$dir/err"; exit 1; }
grep -qx '{"window":\[700,500\]}' "$dir/d/settings.json" || { echo "size not kept:"; cat "$dir/d/settings.json"; exit 1; }

run --seconds 2 --screenshot "$dir/shot.png" || { echo "second run failed"; cat "$dir/err"; exit 1; }
[ "$(png_size "$dir/shot.png")" = 700x500 ] || { echo "reopened at $(png_size "$dir/shot.png")"; exit 1; }

# Full screen, then quit: the windowed size is what is kept.
DISPLAY=$display SDL_AUDIODRIVER=dummy "$game" --mute --data-dir "$dir/d" --seconds 60 >>"$dir/out" 2>>"$dir/err" &
game_pid=$!
for _ in $(seq 50); do
  win=$(DISPLAY=$display xdotool search --name '^Fizzwhirl$' 2>/dev/null | head -1)
  [ -n "$win" ] && break
  sleep 0.2
done
[ -n "${win:-}" ] || { echo "no window titled Fizzwhirl"; cat "$dir/err"; exit 1; }
sleep 1
DISPLAY=$display timeout 5 xdotool windowfocus --sync "$win" key F11 2>/dev/null ||
  DISPLAY=$display timeout 5 xdotool key --window "$win" F11
sleep 1
kill -TERM $game_pid
wait $game_pid
status=$?
game_pid=
[ $status -eq 0 ] || { echo "game exited with $status"; cat "$dir/err"; exit 1; }
grep -qx '{"window":\[700,500\]}' "$dir/d/settings.json" || { echo "full screen taken for the size:"; cat "$dir/d/settings.json"; exit 1; }

# A damaged settings file is moved aside and the window opens at the default size.
printf '{"window":' >"$dir/d/settings.json"
run --seconds 2 --screenshot "$dir/shot2.png" || { echo "run on a damaged file failed"; cat "$dir/err"; exit 1; }
[ -f "$dir/d/settings.json.damaged" ] || { echo "damaged file not moved aside"; exit 1; }
grep -q "settings.json: damaged settings" "$dir/err" || { echo "no warning"; cat "$dir/err"; exit 1; }
[ "$(png_size "$dir/shot2.png")" = 540x960 ] || { echo "opened at $(png_size "$dir/shot2.png")"; exit 1; }
echo "window size kept between runs"
