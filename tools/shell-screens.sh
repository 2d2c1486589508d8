#!/usr/bin/env bash
# Remakes the shell's pictures in docs/screens/ from the game itself, headless:
# map.png (a player some levels in), pause.png (the pause panel in play), settings.png (its
# settings card), stars.png (a win).
# Usage: tools/shell-screens.sh [path/to/fizzwhirl]
set -eu
game=${1:-build/release/fizzwhirl}
out=docs/screens
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A player who has played through the first levels, with the stars the built-in player earned.
"$game" --headless --autoplay --plays 12 --seed 3 --data-dir "$work/player" >/dev/null
"$game" --headless --showcase map --seed 1 --data-dir "$work/player" --screenshot "$out/map.png" >/dev/null
"$game" --headless --autoplay --showcase pause --seed 2 --data-dir "$work/player" --screenshot "$out/pause.png" >/dev/null
"$game" --headless --autoplay --showcase settings --seed 2 --data-dir "$work/player" --screenshot "$out/settings.png" >/dev/null
# A first win of level 1, stars and confetti in flight.
"$game" --headless --autoplay --showcase win --seed 1 --data-dir "$work/fresh" --screenshot "$out/stars.png" >/dev/null
echo "wrote $out/map.png $out/pause.png $out/settings.png $out/stars.png"
