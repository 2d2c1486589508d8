#!/usr/bin/env bash
# The layer check that the build runs (cmake/CheckLayers.cmake), on small trees of its own: each
# include that points up a layer or up the game's own order of folders, or names Box2D or SDL
# outside the engine layer, must stop it with the file and line; includes that point down must
# pass.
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
[ $failed -eq 0 ] && echo "layer check: every case as expected"
exit $failed
