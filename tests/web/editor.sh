#!/usr/bin/env bash
# The level editor in headless chromium (tests/web/editor.mjs): builds the page when needed.
# Usage: tests/web/editor.sh [OUT_DIR]   (default build/web-test)
set -e
cd "$(dirname "$0")/../.."
out=${1:-build/web-test}
. tools/web/deps.sh
fizz_web_apt chromium
command -v node >/dev/null && command -v npm >/dev/null || fizz_web_apt nodejs npm
if [ ! -f tools/web/node_modules/puppeteer-core/package.json ]; then
  (cd tools/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >&2)
fi
tools/web/build.sh --no-serve >/dev/null
NODE_PATH=$PWD/tools/web/node_modules exec node tests/web/editor.mjs build/web "$out"
