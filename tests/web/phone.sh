#!/usr/bin/env bash
# The page on a phone held either way and in desktop windows, with a notch, installed and
# offline (tests/web/phone.mjs says what it checks). Pictures of each shape go to SCREENSHOT_DIR.
# Usage: tests/web/phone.sh [SCREENSHOT_DIR]   (default build/web-test)
set -e
cd "$(dirname "$0")/../.."
shots=${1:-build/web-test}
[ -f build/web/sw.js ] || tools/web/build.sh --no-serve >/dev/null
mkdir -p "$shots"
NODE_PATH=$PWD/tools/web/node_modules exec node tests/web/phone.mjs build/web "$shots"
