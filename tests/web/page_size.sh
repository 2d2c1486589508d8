#!/usr/bin/env bash
# The size of the page as a phone downloads it: each of its files gzipped at -9, summed, against
# the page's budget: the four the page is made of, and the service worker and manifest the
# browser fetches with it when the build writes them (the icons only come on an install). Reads a page already built (tests/web/run.sh or ./play --web).
# Usage: tests/web/page_size.sh [PAGE-FOLDER] [BUDGET-BYTES]   (default build/web 1000000)
set -e
cd "$(dirname "$0")/../.."
page=${1:-build/web}
budget=${2:-1000000}
[[ "$budget" =~ ^[0-9]+$ ]] || { echo "fizzwhirl: page size: the budget must be a number of bytes, got '$budget'" >&2; exit 2; }
total=0
line=
for f in index.html index.js index.wasm index.data sw.js manifest.webmanifest; do
  case "$f" in
    index.*) [ -f "$page/$f" ] || { echo "fizzwhirl: page size: $page/$f is missing (build the page with ./play --web --no-serve)" >&2; exit 2; } ;;
    *) [ -f "$page/$f" ] || continue ;;
  esac
  raw=$(stat -c %s "$page/$f")
  packed=$(gzip -9c "$page/$f" | wc -c)
  total=$((total + packed))
  line+=" ${f#index.} $raw/$packed;"
done
echo "page size, raw/gzip -9:${line% ;} total $total bytes gzipped (budget $budget)"
if [ "$total" -gt "$budget" ]; then
  echo "fizzwhirl: page size: $page is $total bytes gzipped, $((total - budget)) over the budget of $budget" >&2
  exit 1
fi
