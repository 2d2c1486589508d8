#!/usr/bin/env bash
# Live reload under a virtual display (--watch): the game plays level 1 of a copy of the test
# content; the level file saved with another move limit (written aside and renamed into place,
# as editors do) starts the level again with it; a save that breaks the file shows its fault on
# the screen while the last good content plays on. Checked on the game's own state lines, its
# standard error and a screenshot of the last frame.
set -u
game=$1
here=$(cd "$(dirname "$0")" && pwd)
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "Xvfb or xdotool missing"; exit 1; }
dir=$(mktemp -d)
fail() { echo "window_watch: $*"; echo "--- last state lines:"; grep '^state:' "$dir/err" 2>/dev/null | tail -5
  echo "--- standard error:"; grep -v '^state:' "$dir/err" 2>/dev/null | tail -10; exit 1; }
. "$here/lib/window.sh"
start_display

cp -r "$here/../fixtures/content" "$dir/content"
levels=$dir/content/levels.json
moves=$(sed -n '2s/.*"moves": \([0-9]*\).*/\1/p' "$levels")
[ -n "$moves" ] && [ "$moves" != 77 ] || fail "level 1 of the test content has no move limit to change"
save() { cat >"$dir/content/.levels.json.new"; mv "$dir/content/.levels.json.new" "$levels"; }

SDL_AUDIODRIVER=dummy "$game" --mute --trace-state --seed 3 --watch --content "$dir/content" --data-dir "$dir/data" \
  --screenshot "$dir/shot.png" >"$dir/out" 2>"$dir/err" &
game_pid=$!
find_window
wait_for "screen=start" "level=1" "moves=$moves"
click PlayButton
wait_for "screen=playing" "level=1"
echo "level 1 playing with $moves moves"

sed "2s/\"moves\": $moves/\"moves\": 77/" "$levels" | save
wait_for "reloads=1" "level=1" "moves=77"
grep -q "watch: $dir/content: content reloaded" "$dir/err" || fail "no word of the reload on standard error"
echo "saved with 77 moves: level 1 started again with 77"
click PlayButton
wait_for "screen=playing" "level=1" "moves=77"

# Cut short, as a save in the middle of an edit leaves it.
head -c 300 "$levels" >"$dir/broken"
save <"$dir/broken"
wait_for "content=faults" "screen=playing" "level=1"
grep -q "^content error: $levels: line [0-9]*, column [0-9]*: " "$dir/err" ||
  fail "the fault does not name the file and its place"
grep -q "not reloaded (1 fault); the last good content plays on" "$dir/err" || fail "no word that the content was kept"
# The game plays on, on the content it had: the board still takes taps.
at=$(last | sed -n 's/.* group=\([0-9]*\),\([0-9]*\).*/\1 \2/p')
[ -n "$at" ] || fail "no group to tap on the board"
click_at $at
seen_within 30 "moves=76" || fail "a tap after the broken save did not take a move"
echo "a broken save shows its fault and the level plays on"

kill -TERM $game_pid
wait $game_pid
status=$?
game_pid=
[ $status -eq 0 ] || fail "the game exited with $status"
# The fault panel (a dark red card across the middle) is in the last frame.
python3 - "$dir/shot.png" <<'PY' || fail "the screenshot shows no fault panel"
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
pos, idat, w, h, kind = 8, b"", 0, 0, 0
while pos < len(data):
    n, tag = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    if tag == b"IHDR": w, h, depth, kind = struct.unpack(">IIBB", body[:10])
    if tag == b"IDAT": idat += body
    pos += 12 + n
bpp = {2: 3, 6: 4}[kind]
raw, stride, rows, prev = zlib.decompress(idat), w * bpp, [], bytearray(w * bpp)
for y in range(h):
    f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a, b = line[i - bpp] if i >= bpp else 0, prev[i]
        c = prev[i - bpp] if i >= bpp else 0
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line)
    prev = line
mid = rows[h // 2]
dark_red = sum(1 for x in range(0, w, 2) if mid[x * bpp] > 40 and mid[x * bpp] < 90 and mid[x * bpp + 1] < 40 and mid[x * bpp + 2] < 50)
sys.exit(0 if dark_red > w // 4 else 1)
PY
echo "the last frame shows the fault panel"
