#!/usr/bin/env bash
# Challenge links between the page and the desktop: a win of the page's built-in player, shared
# with the game's SHARE button, is confirmed with its real figures when its link is opened in a
# fresh browser profile and by the desktop build (exit 0); the same link with one tap moved is
# refused with the reason in the page and by the desktop (exit 1).
# Usage: tests/web/challenge.sh
set -e
cd "$(dirname "$0")/../.."
[ -f build/web/index.html ] || tools/web/build.sh --no-serve >/dev/null
cmake --build build/release --target fizzwhirl >/dev/null
game=build/release/fizzwhirl
out=$(mktemp -d "${TMPDIR:-/tmp}/fizz-web-challenge-XXXXXX")
trap '[ -n "${FIZZ_KEEP:-}" ] || rm -rf "$out"' EXIT
node_run() { NODE_PATH=$PWD/tools/web/node_modules node tests/web/challenge.mjs build/web "$@"; }
status=0
fail() { echo "challenge: $*"; status=1; }

node_run make "$out/won.link" >"$out/make.txt"
won=$(sed -n 's/^won: //p' "$out/make.txt")  # "level L with M moves left"
echo "page: shared a win of $won"
node_run tamper "$out/won.link" "$out/moved.link"

node_run open "$out/won.link" >"$out/open.txt"
if ! grep -q '^status: 0$' "$out/open.txt" || ! grep -q "^page: Challenge confirmed: won ${won/moves/move\\?s\\?}" "$out/open.txt"; then
  fail "the page's link was not confirmed as a win of $won in a fresh profile: $(cat "$out/open.txt")"
else
  head -1 "$out/open.txt"
fi
node_run open "$out/moved.link" >"$out/open-moved.txt"
if ! grep -q '^status: 1$' "$out/open-moved.txt" || ! grep -q '^page: Challenge refused: the link says it won' "$out/open-moved.txt"; then
  fail "the link with a tap moved was not refused with the reason: $(cat "$out/open-moved.txt")"
else
  echo "page, a tap moved: $(head -1 "$out/open-moved.txt" | sed 's/^page: //')"
fi

for kind in won moved; do
  set +e
  "$game" --headless --replay "$(cat "$out/$kind.link")" >/dev/null 2>"$out/desktop-$kind.err"
  got=$?
  set -e
  want=0
  [ $kind = moved ] && want=1
  if [ $got -ne $want ]; then
    fail "the desktop gave exit $got, not $want, for the $kind link: $(cat "$out/desktop-$kind.err")"
  else
    echo "desktop, $kind: $(tail -1 "$out/desktop-$kind.err")"
  fi
done
[ $status -eq 0 ] && echo "challenge: a link made in the page is confirmed in a fresh profile and on the desktop; a tap moved is refused by both"
exit $status
