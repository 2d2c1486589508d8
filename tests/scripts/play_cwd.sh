#!/usr/bin/env bash
# ./play runs the game where the player stands: relative --screenshot and --data-dir paths land
# beside the caller, not in the repository.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
if ! "$root/play" --headless --mute --seed 1 --seconds 1 --data-dir data --screenshot shot.png >out 2>&1; then
  echo "FAIL: ./play exited non-zero"; cat out; exit 1
fi
failed=0
for f in shot.png data/notifications.json; do
  [ -f "$dir/$f" ] || { echo "FAIL: $f is not beside the caller"; failed=1; }
done
for f in shot.png data; do
  [ -e "$root/$f" ] && { echo "FAIL: $f landed in the repository"; failed=1; }
done
[ $failed -eq 0 ] && echo "play: relative paths land beside the caller"
exit $failed
