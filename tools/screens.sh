#!/usr/bin/env bash
# Remakes every picture in docs/screens/ from the game itself, headless and with a fixed seed,
# so the pictures show what the content asks for today. Usage: tools/screens.sh [game binary]
# (default build/release/fizzwhirl, built with the release preset when missing).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
game=${1:-$root/build/release/fizzwhirl}
if [ ! -x "$game" ]; then
  (cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release -j6 >/dev/null)
fi
out=$root/docs/screens
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shot NAME LEVEL SECONDS [game options...]: the last frame of a fresh player's run on LEVEL.
shot() {
  local name=$1 level=$2 seconds=$3
  shift 3
  local dir=$work/$name
  rm -rf "$dir" && mkdir -p "$dir"
  [ "$level" -gt 1 ] && printf '{"Level":%d}' "$level" >"$dir/preferences.json"
  "$game" --headless --mute --seed 1 --data-dir "$dir" --seconds "$seconds" --screenshot "$out/$name.png" "$@" \
    >"$work/$name.log"
  echo "docs/screens/$name.png"
}

shot splash 1 1.3
shot curtain 1 3.3
shot start 1 6
shot start-800x600 1 6 --window 800x600
# A level of three maps: the top map's padlock goals under the level's.
shot start-padlocks 12 6
shot start-1280x720 1 6 --window 1280x720
# (landscape.png, a phone on its side, comes from headless chromium: tests/web/phone.sh writes it
# as build/web-test/phone-landscape.png.)
shot tall 1 6 --window 1080x2340
# PLAY pressed and nothing tapped: the guided move of the first tip stays up, and those of the
# merge on level 2 and the padlock on level 4.
shot tip 1 12 --autoplay --autoplay-taps 0
shot tip-merge 2 12 --autoplay --autoplay-taps 0
shot tip-padlock 4 12 --autoplay --autoplay-taps 0
shot padlock 5 10 --autoplay --autoplay-taps 0
shot chain 12 10 --autoplay --autoplay-taps 0
shot drop 7 12 --autoplay --autoplay-taps 0
shot play 9 16 --autoplay --autoplay-taps 4
# The colour marks on the heap, the goal icon and a padlock (level 5's red and green are the
# pair that a deuteranope sees as one olive).
shot marks 5 16 --autoplay --autoplay-taps 3
shot won 1 90 --autoplay --autoplay-hold
grep -q "^LevelCompleted : Level : Level1$" "$work/won.log" || { echo "screens: level 1 was not won" >&2; exit 1; }
# The booster bar under the board: a player who holds boosters, some moves into level 12.
mkdir -p "$work/boosters"
printf '{"Level":12}' >"$work/boosters/preferences.json"
printf '{"milestones":3,"blast":2,"shuffle":1}' >"$work/boosters/boosters.json"
"$game" --headless --mute --seed 1 --data-dir "$work/boosters" --seconds 16 --screenshot "$out/boosters.png" \
  --autoplay --autoplay-taps 3 >"$work/boosters.log"
echo "docs/screens/boosters.png"
# A loss: the first seed on which the built-in player loses level 26.
lost=no
for seed in $(seq 1 40); do
  rm -rf "$work/lost" && mkdir -p "$work/lost" && printf '{"Level":26}' >"$work/lost/preferences.json"
  "$game" --headless --mute --seed "$seed" --data-dir "$work/lost" --seconds 120 --autoplay --autoplay-hold \
    --screenshot "$work/lost.png" >"$work/lost.log"
  if grep -q "LevelFailed" "$work/lost.log"; then
    mv "$work/lost.png" "$out/lost.png"
    echo "docs/screens/lost.png (seed $seed)"
    lost=yes
    break
  fi
done
[ $lost = yes ] || { echo "screens: no loss on level 26 in 40 seeds" >&2; exit 1; }
# The shell's pictures: the level map, the pause panel and a win with its stars.
(cd "$root" && tools/shell-screens.sh "$game")
