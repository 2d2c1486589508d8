#!/usr/bin/env bash
# The frame figures of bench/ in the browser: builds the page (tools/web/build.sh, which sets up
# the libraries and the toolchain's environment), then the figures page of the same code, and
# prints what headless chromium measures (tools/web/figures.mjs).
# Usage: tools/web/figures.sh [FILTER]   (default: frame)
set -e
cd "$(dirname "$0")/../.."
. tools/web/deps.sh
fizz_web_apt chromium
command -v node >/dev/null && command -v npm >/dev/null || fizz_web_apt nodejs npm
if [ ! -f tools/web/node_modules/puppeteer-core/package.json ]; then
  echo "fizzwhirl: installing the browser driver into tools/web/node_modules" >&2
  (cd tools/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >&2)
fi
tools/web/build.sh --no-serve >/dev/null
fizz_web_env
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6  # a shared machine
cmake --build build/web-game -j "$jobs" --target fizzwhirl_figures >&2
NODE_PATH=$PWD/tools/web/node_modules exec node tools/web/figures.mjs "$@"
