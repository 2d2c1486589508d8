#!/usr/bin/env bash
# The level editor in headless chromium (tests/web/editor.mjs), its bot's verdict held to the
# desktop playtest's on the same draft: builds the page when needed.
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
# The desktop's verdict on the draft the browser test makes (level 15, its first goal one up):
# the playtest's own plays of it, which the page's bot must match play for play.
cmake --build build/release --target fizzwhirl >/dev/null
level=15 plays=8
draft=$(mktemp -d "${TMPDIR:-/tmp}/fizz-editor-draft-XXXXXX")
trap 'rm -rf "$draft"' EXIT
cp -r assets "$draft/content"
python3 - "$draft/content/levels.json" $level <<'PY'
import json, sys
path, level = sys.argv[1], int(sys.argv[2])
with open(path) as f:
    d = json.load(f)
d["levels"][level - 1]["goals"][0]["score"] += 1
with open(path, "w") as f:
    json.dump(d, f)
PY
build/release/fizzwhirl --playtest $plays --playtest-levels $level --playtest-shard 1/1 --playtest-out "$draft/out" \
  --content "$draft/content" --data-dir "$draft/data" 2>/dev/null
expect=$(python3 - "$draft/out/playtest-part-1-of-1.json" <<'PY'
import json, sys
plays = [p for p in json.load(open(sys.argv[1]))["plays"] if not p["careless"]]
left = sorted((p["movesLeft"] if p["won"] else 0 for p in plays), reverse=True)
best = max(1, (len(left) * 5 + 99) // 100)
mean = sum(left[:best]) / best
print(sum(p["won"] for p in plays), sum(1 for p in plays if p["won"] and p["stars"] >= 3),
      int(mean) if mean == int(mean) else mean)
PY
)
NODE_PATH=$PWD/tools/web/node_modules node tests/web/editor.mjs build/web "$out" "$expect"
