#!/usr/bin/env bash
# The browser test of the web build: installs chromium and the browser driver when missing,
# builds the page (tools/web/build.sh --no-serve) and plays it in headless chromium.
# Usage: tests/web/run.sh [SCREENSHOT]   (default build/web-test/web.png)
set -e
cd "$(dirname "$0")/../.."
shot=${1:-build/web-test/web.png}
. tools/web/deps.sh
fizz_web_apt chromium
# Any node of 18 or later drives it; Debian's when the machine has none.
command -v node >/dev/null && command -v npm >/dev/null || fizz_web_apt nodejs npm
if [ ! -f tools/web/node_modules/puppeteer-core/package.json ]; then
  echo "fizzwhirl: installing the browser driver into tools/web/node_modules" >&2
  # The system's chromium is the browser: nothing else is downloaded.
  (cd tools/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >&2)
fi
tools/web/build.sh --no-serve >/dev/null
mkdir -p "$(dirname "$shot")"
NODE_PATH=$PWD/tools/web/node_modules exec node tests/web/browser_test.mjs build/web "$shot"
