# The layer check, run by the build (cmake [-DSOURCE_DIR=src] [-DSTAMP=file] [-DLINKS=...] [-DPCH=...] -P
# CheckLayers.cmake; a relative SOURCE_DIR is taken from the working folder, and without one the
# check reads the src/ beside this file).
# Every include of a file under src/ must name its own layer or one below it, written from src/
# ("board/Bubble.h"); inside the game layer, every include of another game folder must name one
# lower in the game's own order (the table below). Box2D and SDL headers are the engine layer's alone, and no engine header
# that pulls one in may be included from outside the engine layer. Any fault fails the build,
# naming the file and line; the stamp is written only when there is none.
# PCH is what each layer's files are compiled with before their first line, as
# "platform=<string>,<vector>|game=<nlohmann/json.hpp>|...": no layer but the engine's may
# precompile a Box2D or SDL header, or an engine header that pulls one in.
# LINKS is what src/CMakeLists.txt links each layer's library with, as
# "art=platform|playtest=game,replay|...": a layer must link, directly or through the layers it
# links, exactly the layers it may include, so that what compiles also links and no library
# drags in a layer its files may not name.

cmake_minimum_required(VERSION 3.25)

# Folder -> layer.
set(layer_platform platform)
set(layer_content content)
foreach(folder core board levels obstacles pool ui progress services)
  set(layer_${folder} game)
endforeach()
set(layer_art art)
set(layer_replay replay)
set(layer_playtest playtest)
set(layer_app app)

# Layer -> the layers its files may include.
set(may_platform platform)
set(may_content content platform)
set(may_game game content platform)
set(may_art art platform)
set(may_replay replay platform)
set(may_playtest playtest replay game content platform)
set(may_app app playtest replay art game content platform)

# The game's folders, bottom to top: a folder may include itself and the folders below it.
#   progress, services  the player's files; the outside services (neither knows the other)
#   levels              levels, maps, goals and the score broadcast; the goal flight
#   core                the play and its owner, the game manager; the input
#   pool                the pools and their books
#   obstacles           chains, padlocks, drop objects
#   board               the bubbles and the road of a tap; the kinds' pools
#   ui                  the HUD, the panels, the tips, the curtain
set(game_below_progress "")
set(game_below_services "")
set(game_below_levels progress services)
set(game_below_core levels progress services)
set(game_below_pool core levels progress services)
set(game_below_obstacles pool core levels progress services)
set(game_below_board obstacles pool core levels progress services)
set(game_below_ui board obstacles pool core levels progress services)

set(native_regex "^(box2d/|SDL2?/|SDL[_.a-zA-Z0-9]*\\.h$)")
# Engine headers for the benchmarks alone (bench/ lies outside src/): the raw Box2D world they
# hand out bypasses the engine's bookkeeping, so no game file may include them.
set(bench_only_headers platform/PhysicsProbe.h)

if(NOT DEFINED SOURCE_DIR OR SOURCE_DIR STREQUAL "")
  get_filename_component(SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/../src" ABSOLUTE)
endif()
# A relative glob base matches nothing: the folder is made whole first, from the working folder.
file(REAL_PATH "${SOURCE_DIR}" SOURCE_DIR)
if(NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "the layer check has no sources: ${SOURCE_DIR} is not a folder")
endif()
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
list(SORT files)
if(NOT files)
  message(FATAL_ERROR "the layer check found no .h or .cpp file under ${SOURCE_DIR}")
endif()
set(faults "")

# First pass: read every include, and note the engine headers that name Box2D or SDL themselves.
set(native_headers "")
foreach(file ${files})
  string(REGEX MATCH "^[^/]+" folder "${file}")
  if(NOT DEFINED layer_${folder})
    list(APPEND faults "src/${file}: the folder ${folder}/ is in no layer: add it to cmake/CheckLayers.cmake")
    continue()
  endif()
  set(includes_${file} "")
  set(line_no 0)
  # One list element per line; the characters that mean something to a CMake list go first.
  file(READ ${SOURCE_DIR}/${file} text)
  string(REGEX REPLACE "[][;\\]" "_" text "${text}")
  string(REPLACE "\n" ";" all_lines "${text}")
  foreach(text IN LISTS all_lines)
    math(EXPR line_no "${line_no} + 1")
    if(NOT text MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
      continue()
    endif()
    set(kind "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    list(APPEND includes_${file} "${line_no}|${kind}|${name}")
    if(name MATCHES "${native_regex}" AND layer_${folder} STREQUAL "platform" AND file MATCHES "\\.h$")
      list(APPEND native_headers "${file}")
    endif()
  endforeach()
endforeach()

# Engine headers that include such a header pull Box2D or SDL in as well.
set(grew TRUE)
while(grew)
  set(grew FALSE)
  foreach(file ${files})
    if(NOT file MATCHES "^platform/.*\\.h$" OR "${file}" IN_LIST native_headers)
      continue()
    endif()
    foreach(entry IN LISTS includes_${file})
      string(REPLACE "|" ";" parts "${entry}")
      list(GET parts 2 name)
      if("${name}" IN_LIST native_headers)
        list(APPEND native_headers "${file}")
        set(grew TRUE)
        break()
      endif()
    endforeach()
  endforeach()
endwhile()

foreach(file ${files})
  string(REGEX MATCH "^[^/]+" folder "${file}")
  if(NOT DEFINED layer_${folder})
    continue()
  endif()
  set(layer ${layer_${folder}})
  foreach(entry IN LISTS includes_${file})
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 line_no)
    list(GET parts 1 kind)
    list(GET parts 2 name)
    set(where "src/${file}:${line_no}")
    if(name MATCHES "${native_regex}")
      if(NOT layer STREQUAL "platform")
        list(APPEND faults "${where}: includes <${name}>, but Box2D and SDL are the engine layer's alone (src/platform)")
      endif()
      continue()
    endif()
    string(REGEX MATCH "^[^/]+" target_folder "${name}")
    if(NOT kind STREQUAL "\"")
      # A project header in angle brackets would slip past the table below: the compiler finds
      # it all the same through the src/ include folder.
      if(name MATCHES "/" AND (DEFINED layer_${target_folder} OR EXISTS "${SOURCE_DIR}/${name}"))
        list(APPEND faults "${where}: includes <${name}>: the game's own headers are written in quotes, as \"folder/File.h\"")
      endif()
      continue()
    endif()
    if(name MATCHES "\\.\\." OR NOT name MATCHES "/" OR NOT DEFINED layer_${target_folder})
      list(APPEND faults "${where}: includes \"${name}\": write includes from src/, as \"folder/File.h\"")
      continue()
    endif()
    set(target_layer ${layer_${target_folder}})
    if(NOT target_layer IN_LIST may_${layer})
      string(REPLACE ";" ", " allowed "${may_${layer}}")
      list(APPEND faults
        "${where}: includes \"${name}\" of the ${target_layer} layer, but the ${layer} layer may include only ${allowed}")
    elseif(layer STREQUAL "game" AND target_layer STREQUAL "game" AND NOT target_folder STREQUAL folder
           AND NOT target_folder IN_LIST game_below_${folder})
      set(allowed "${game_below_${folder}}")
      string(REPLACE ";" ", " allowed "${allowed}")
      if(allowed STREQUAL "")
        set(allowed "no other game folder")
      endif()
      list(APPEND faults
        "${where}: includes \"${name}\" of the game folder ${target_folder}/, but ${folder}/ may include only ${allowed} (the game's order is in cmake/CheckLayers.cmake)")
    elseif(NOT layer STREQUAL "platform" AND "${name}" IN_LIST native_headers)
      list(APPEND faults "${where}: includes \"${name}\", which pulls in Box2D or SDL: they stay inside src/platform")
    elseif(NOT layer STREQUAL "platform" AND "${name}" IN_LIST bench_only_headers)
      list(APPEND faults "${where}: includes \"${name}\", which is for the benchmarks alone")
    endif()
  endforeach()
endforeach()

# The link lines against the table: each layer's links, followed down, reach what it may include.
if(DEFINED LINKS AND NOT LINKS STREQUAL "")
  string(REPLACE "|" ";" link_entries "${LINKS}")
  foreach(entry IN LISTS link_entries)
    string(REGEX MATCH "^([^=]+)=?(.*)$" _ "${entry}")
    set(layer "${CMAKE_MATCH_1}")
    string(REPLACE "," ";" deps "${CMAKE_MATCH_2}")
    set(links_${layer} "")
    foreach(dep IN LISTS deps)
      # A library from outside src/ (the shared math) is no layer of the table.
      if(DEFINED may_${dep})
        list(APPEND links_${layer} ${dep})
      endif()
    endforeach()
    list(APPEND linked_layers ${layer})
  endforeach()
  foreach(layer IN LISTS linked_layers)
    set(reach ${layer})
    set(todo ${links_${layer}})
    while(todo)
      list(POP_FRONT todo next)
      if(NOT next IN_LIST reach)
        list(APPEND reach ${next})
        list(APPEND todo ${links_${next}})
      endif()
    endwhile()
    foreach(may IN LISTS may_${layer})
      if(NOT may IN_LIST reach)
        list(APPEND faults "src/CMakeLists.txt: the ${layer} layer may include the ${may} layer, but fizz_${layer} does not link it")
      endif()
    endforeach()
    foreach(reached IN LISTS reach)
      if(NOT reached IN_LIST may_${layer})
        string(REPLACE ";" ", " allowed "${may_${layer}}")
        list(APPEND faults
          "src/CMakeLists.txt: fizz_${layer} links the ${reached} layer, but the ${layer} layer may include only ${allowed}")
      endif()
    endforeach()
  endforeach()
endif()

# The precompiled headers against the same rule as the includes: a header there reaches every
# file of the layer without a line of its own for the passes above to read.
if(DEFINED PCH AND NOT PCH STREQUAL "")
  string(REPLACE "|" ";" pch_entries "${PCH}")
  foreach(entry IN LISTS pch_entries)
    string(REGEX MATCH "^([^=]+)=?(.*)$" _ "${entry}")
    set(layer "${CMAKE_MATCH_1}")
    string(REPLACE "," ";" headers "${CMAKE_MATCH_2}")
    if(layer STREQUAL "platform")
      continue()
    endif()
    foreach(header IN LISTS headers)
      string(REGEX REPLACE "^[<\"](.*)[>\"]$" "\\1" name "${header}")
      if(name MATCHES "${native_regex}" OR "${name}" IN_LIST native_headers)
        list(APPEND faults
          "src/CMakeLists.txt: fizz_${layer} precompiles ${header} into every file, but Box2D and SDL are the engine layer's alone (src/platform)")
      endif()
    endforeach()
  endforeach()
endif()

if(NOT DEFINED STAMP OR STAMP STREQUAL "")
  set(STAMP "")
endif()
if(faults)
  if(STAMP)
    file(REMOVE ${STAMP})
  endif()
  foreach(fault IN LISTS faults)
    message(NOTICE "${fault}")
  endforeach()
  list(LENGTH faults count)
  message(FATAL_ERROR "${count} include(s) point the wrong way; see the lines above and the table in this file")
endif()
if(STAMP)
  file(WRITE ${STAMP} "")
endif()
