#!/usr/bin/env bash
# The layer check that the build runs (cmake/CheckLayers.cmake), on small trees of its own: each
# include that points up a layer or up the game's own order of folders, or names Box2D or SDL
# outside the engine layer, must stop it with the file and line, and so must link lines that
# reach more or fewer layers than the table lets a layer include, and a Box2D or SDL header
# precompiled into a layer above the engine; includes that point down must pass. Last, the
# check is run with the settings of the desktop and the browser builds themselves.
set -u
check=$(cd "$(dirname "$0")/../../cmake" && pwd)/CheckLayers.cmake
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0

# A tree with one file of each layer, all including only downwards.
base() {
  rm -rf "$dir/src" "$dir/stamp"
  mkdir -p "$dir/src"/{platform,content,progress,services,levels,core,pool,obstacles,board,ui,art,playtest,app}
  printf '#include <box2d/box2d.h>\n#include <SDL.h>\n#include "platform/Log.h"\n' >"$dir/src/platform/Physics.cpp"
  printf '#include <string>\n' >"$dir/src/platform/Log.h"
  printf '#include "platform/Log.h"\n' >"$dir/src/platform/Render.h"
  printf '#include "platform/Log.h"\n#include "content/Vocabulary.h"\n' >"$dir/src/content/Loader.cpp"
  printf '#pragma once\n' >"$dir/src/content/Vocabulary.h"
  printf '#include "content/Vocabulary.h"\n#include "levels/Goal.h"\n' >"$dir/src/core/GameTypes.h"
  # One file in each game folder, each including the folders below it in the game's order.
  printf '#include "platform/Log.h"\n' >"$dir/src/progress/Save.cpp"
  printf '#include "platform/Log.h"\n' >"$dir/src/services/Logger.cpp"
  printf '#include "progress/Save.h"\n#include "services/Logger.h"\n' >"$dir/src/levels/Goal.h"
  printf '#include "core/GameTypes.h"\n' >"$dir/src/pool/Pool.h"
  printf '#include "pool/Pool.h"\n' >"$dir/src/obstacles/Chain.h"
  printf '#include "board/Bubble.h"\n#include "obstacles/Chain.h"\n#include "levels/Goal.h"\n' >"$dir/src/ui/Hud.cpp"
  printf '#include "core/GameTypes.h"\n#include "platform/Render.h"\n' >"$dir/src/board/Bubble.h"
  printf '#include "platform/Render.h"\n' >"$dir/src/art/Art.cpp"
  printf '#include "board/Bubble.h"\n' >"$dir/src/playtest/Playtest.cpp"
  printf '#include "playtest/Playtest.h"\n#include "art/Art.h"\n#include "board/Bubble.h"\n' >"$dir/src/app/App.cpp"
}

run() {
  cmake -DSOURCE_DIR="$dir/src" -DSTAMP="$dir/stamp" -P "$check" >"$dir/out" 2>&1
}

base
if ! run || [ ! -f "$dir/stamp" ]; then
  echo "FAIL: a tree whose includes all point down was refused"; cat "$dir/out"; failed=1
fi

# file | line appended | what the message must name
cases=(
  'core/GameTypes.h|#include "board/Bubble.h"|src/core/GameTypes.h:3: includes "board/Bubble.h" of the game folder board/, but core/ may include only levels, progress, services'
  'pool/Pool.h|#include "ui/Hud.h"|src/pool/Pool.h:2: includes "ui/Hud.h" of the game folder ui/'
  'levels/Goal.h|#include "core/GameTypes.h"|src/levels/Goal.h:3: includes "core/GameTypes.h" of the game folder core/'
  'obstacles/Chain.h|#include "board/Bubble.h"|src/obstacles/Chain.h:2: includes "board/Bubble.h" of the game folder board/'
  'progress/Save.cpp|#include "services/Logger.h"|src/progress/Save.cpp:2: includes "services/Logger.h" of the game folder services/, but progress/ may include only no other game folder'
  'core/GameTypes.h|#include <board/Bubble.h>|src/core/GameTypes.h:3: includes <board/Bubble.h>: the game'"'"'s own headers are written in quotes'
  'platform/Log.cpp|#include "board/Bubble.h"|src/platform/Log.cpp:1: includes "board/Bubble.h" of the game layer'
  'content/Loader.cpp|#include "core/GameTypes.h"|src/content/Loader.cpp:3: includes "core/GameTypes.h" of the game layer'
  'board/Bubble.cpp|#include "app/App.h"|src/board/Bubble.cpp:1: includes "app/App.h" of the app layer'
  'playtest/Playtest.cpp|#include "app/Options.h"|src/playtest/Playtest.cpp:2: includes "app/Options.h" of the app layer'
  'art/Art.cpp|#include "board/Bubble.h"|src/art/Art.cpp:2: includes "board/Bubble.h" of the game layer'
  'board/Bubble.cpp|#include <box2d/box2d.h>|src/board/Bubble.cpp:1: includes <box2d/box2d.h>'
  'core/GameManager.cpp|#include <SDL2/SDL.h>|src/core/GameManager.cpp:1: includes <SDL2/SDL.h>'
  'app/App.cpp|  #  include <SDL_ttf.h>|src/app/App.cpp:4: includes <SDL_ttf.h>'
  'platform/Render.h|#include <SDL.h>|src/board/Bubble.h:2: includes "platform/Render.h", which pulls in Box2D or SDL'
  'content/Loader.cpp|#include "../board/Bubble.h"|src/content/Loader.cpp:3: includes "../board/Bubble.h": write includes from src/'
  'widgets/Knob.cpp|#include <string>|src/widgets/Knob.cpp: the folder widgets/ is in no layer'
  'content/Loader.cpp|#include <core/GameTypes.h>|src/content/Loader.cpp:3: includes <core/GameTypes.h>: the game'"'"'s own headers are written in quotes'
  'board/Bubble.cpp|#include <platform/Log.h>|src/board/Bubble.cpp:1: includes <platform/Log.h>: the game'"'"'s own headers are written in quotes'
)
for c in "${cases[@]}"; do
  IFS='|' read -r file line expect <<<"$c"
  base
  mkdir -p "$dir/src/$(dirname "$file")"
  printf '%s\n' "$line" >>"$dir/src/$file"
  if run; then
    echo "FAIL: not refused: $line in src/$file"; failed=1
  elif ! grep -qF "$expect" "$dir/out"; then
    echo "FAIL: the message does not name '$expect':"; cat "$dir/out"; failed=1
  elif [ -f "$dir/stamp" ]; then
    echo "FAIL: refused, but the stamp was written for $line in src/$file"; failed=1
  fi
done
# The check reads the same files from any working folder: a relative source folder is taken from
# where it runs, and a folder with nothing to read is a fault, never a pass.
base
printf '#include "app/App.h"\n' >>"$dir/src/core/GameTypes.h"
if (cd "$dir" && cmake -DSOURCE_DIR=src -P "$check" >"$dir/out" 2>&1); then
  echo "FAIL: a relative source folder let an upward include pass"; cat "$dir/out"; failed=1
elif ! grep -qF 'src/core/GameTypes.h:3: includes "app/App.h"' "$dir/out"; then
  echo "FAIL: a relative source folder did not name the include:"; cat "$dir/out"; failed=1
fi
for empty in "$dir/none" "$dir/empty"; do
  mkdir -p "$dir/empty"
  if cmake -DSOURCE_DIR="$empty" -P "$check" >"$dir/out" 2>&1; then
    echo "FAIL: the check passed on $empty, which holds no source"; failed=1
  fi
done
# The link lines must agree with the table: a layer links, directly or below, exactly the layers
# it may include. These are the links of src/CMakeLists.txt, then each way of breaking them.
# A library from outside src/ (fizz_math's "math") is no layer: it is left out of the reckoning.
links='platform=math|content=platform|game=content|art=platform|replay=platform|playtest=game,replay|app=game,art,playtest'
base
if ! cmake -DSOURCE_DIR="$dir/src" -DLINKS="$links" -P "$check" >"$dir/out" 2>&1; then
  echo "FAIL: the link lines of the build were refused"; cat "$dir/out"; failed=1
fi
link_cases=(
  'art=content,platform|src/CMakeLists.txt: fizz_art links the content layer, but the art layer may include only art, platform'
  'playtest=game|src/CMakeLists.txt: the playtest layer may include the replay layer, but fizz_playtest does not link it'
  'app=game,playtest|src/CMakeLists.txt: the app layer may include the art layer, but fizz_app does not link it'
)
for c in "${link_cases[@]}"; do
  IFS='|' read -r line expect <<<"$c"
  layer=${line%%=*}
  changed=$(printf '%s' "$links" | tr '|' '\n' | sed "s/^$layer=.*/$line/" | paste -sd'|')
  if cmake -DSOURCE_DIR="$dir/src" -DLINKS="$changed" -P "$check" >"$dir/out" 2>&1; then
    echo "FAIL: not refused: the links $line"; failed=1
  elif ! grep -qF "$expect" "$dir/out"; then
    echo "FAIL: the message does not name '$expect':"; cat "$dir/out"; failed=1
  fi
done
# What a layer precompiles reaches every one of its files without an include line for the check
# to read: a Box2D or SDL header there, or an engine header that pulls one in, is the engine
# layer's alone as well.
pch='platform=<functional>,<box2d/box2d.h>|game=<nlohmann/json.hpp>,<string>|app='
base
if ! cmake -DSOURCE_DIR="$dir/src" -DPCH="$pch" -P "$check" >"$dir/out" 2>&1; then
  echo "FAIL: precompiled headers the engine layer alone names were refused"; cat "$dir/out"; failed=1
fi
pch_cases=(
  'game=<nlohmann/json.hpp>,<box2d/box2d.h>|src/CMakeLists.txt: fizz_game precompiles <box2d/box2d.h>'
  'app=<SDL.h>|src/CMakeLists.txt: fizz_app precompiles <SDL.h>'
  'content="platform/Window.h"|src/CMakeLists.txt: fizz_content precompiles "platform/Window.h"'
)
for c in "${pch_cases[@]}"; do
  IFS='|' read -r line expect <<<"$c"
  base
  # An engine header that pulls SDL in, which no file includes.
  printf '#include <SDL.h>\n' >"$dir/src/platform/Window.h"
  if cmake -DSOURCE_DIR="$dir/src" -DSTAMP="$dir/stamp" -DPCH="$line" -P "$check" >"$dir/out" 2>&1; then
    echo "FAIL: not refused: the precompiled headers $line"; failed=1
  elif ! grep -qF "$expect" "$dir/out"; then
    echo "FAIL: the message does not name '$expect':"; cat "$dir/out"; failed=1
  elif [ -f "$dir/stamp" ]; then
    echo "FAIL: refused, but the stamp was written for the precompiled headers $line"; failed=1
  fi
done

# Each build runs the check with the links and precompiled headers its src/CMakeLists.txt
# passes: the desktop build beside the binary under test, and the browser build
# (tools/web/Game.cmake makes its layers from the same lines) wherever it has been configured.
# With those settings a Box2D include in a game file stops the build, naming file and line. The
# browser build is not compiled for this: its check is the same script, run with its settings.
root=$(cd "$(dirname "$0")/../.." && pwd)
builds=()
[ -n "${1:-}" ] && builds+=("$(dirname "$1")/build.ninja")
builds+=("$root/build/web-game/build.ninja")
for ninja in "${builds[@]}"; do
  if [ ! -f "$ninja" ]; then
    echo "layer check: no build at $(dirname "$ninja"), so its own settings are not tried"
    continue
  fi
  links=$(grep -o '"-DLINKS=[^"]*"' "$ninja" | head -1 | sed 's/^"-DLINKS=//; s/"$//')
  pch=$(grep -o '"-DPCH=[^"]*"' "$ninja" | head -1 | sed 's/^"-DPCH=//; s/"$//')
  if [ -z "$links" ] || [ -z "$pch" ]; then
    echo "FAIL: $ninja runs no layer check with its links and precompiled headers"; failed=1
    continue
  fi
  base
  if ! cmake -DSOURCE_DIR="$dir/src" -DSTAMP="$dir/stamp" -DLINKS="$links" -DPCH="$pch" -P "$check" >"$dir/out" 2>&1; then
    echo "FAIL: with the settings of $ninja a tree of downward includes was refused"; cat "$dir/out"; failed=1
  fi
  base
  printf '#include <box2d/box2d.h>\n' >>"$dir/src/board/Bubble.cpp"
  if cmake -DSOURCE_DIR="$dir/src" -DSTAMP="$dir/stamp" -DLINKS="$links" -DPCH="$pch" -P "$check" >"$dir/out" 2>&1; then
    echo "FAIL: with the settings of $ninja a Box2D include in a game file passed"; failed=1
  elif ! grep -qF 'src/board/Bubble.cpp:1: includes <box2d/box2d.h>' "$dir/out" || [ -f "$dir/stamp" ]; then
    echo "FAIL: with the settings of $ninja the Box2D include was not named, or the stamp was written:"
    cat "$dir/out"; failed=1
  fi
done
[ $failed -eq 0 ] && echo "layer check: every case as expected"
exit $failed
