# The browser build of the game: the same layer libraries as the desktop, made by the same
# src/CMakeLists.txt with the same layer check, compiled with emscripten against the libraries
# tools/web/build.sh builds into FIZZ_WEB_PREFIX. The page is written to build/web/:
# index.html, index.js, index.wasm and index.data (content and the cut fonts).
set(FIZZ_WEB_PREFIX "" CACHE PATH "the libraries built by tools/web/build.sh")
if(NOT EMSCRIPTEN OR NOT IS_DIRECTORY "${FIZZ_WEB_PREFIX}")
  message(FATAL_ERROR "FIZZ_WEB needs emcmake and -DFIZZ_WEB_PREFIX=<libraries>; tools/web/build.sh does both")
endif()
# Box2D and the shared math from the same sources as the desktop's, not the prefix's Box2D.
include(${CMAKE_SOURCE_DIR}/portable/Portable.cmake)
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
# SDL2_image reads and writes PNG through its own bundled code here (stb_image, miniz), yet
# its package file asks for the system's PNG library all the same.
if(NOT TARGET PNG::PNG)
  add_library(PNG::PNG INTERFACE IMPORTED)
endif()
find_package(SDL2_image CONFIG REQUIRED)
# The layers link the names the desktop's packages give; here they are the static libraries.
foreach(lib SDL2::SDL2 SDL2_ttf::SDL2_ttf SDL2_image::SDL2_image)
  if(NOT TARGET ${lib})
    add_library(${lib} INTERFACE IMPORTED)
    set_target_properties(${lib} PROPERTIES INTERFACE_LINK_LIBRARIES ${lib}-static)
  endif()
endforeach()
# The header-only libraries, from the prefix's folder of their own (the system's include folder
# would bring the host's C library headers along).
foreach(lib nlohmann_json::nlohmann_json CLI11::CLI11)
  add_library(${lib} INTERFACE IMPORTED)
  set_target_properties(${lib} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${FIZZ_WEB_PREFIX}/headers)
endforeach()

set(FIZZ_WEB_OUT ${CMAKE_SOURCE_DIR}/build/web)
set(FIZZ_WEB_DIR ${CMAKE_SOURCE_DIR}/web)

# The fonts cut (fontTools, from Debian's python3-fonttools) to the characters the game can show: printable ASCII and every other
# character written in the game's sources and content.
# Debian's python, which has the module; another python3 may come first on the path.
set(FIZZ_PYTHON /usr/bin/python3)
file(GLOB_RECURSE FIZZ_TEXT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h
  ${CMAKE_SOURCE_DIR}/assets/*.json)
set(FIZZ_FONT_DIR ${CMAKE_BINARY_DIR}/fonts)
set(FIZZ_FONTS)
foreach(face DejaVuSans DejaVuSans-Bold)
  list(APPEND FIZZ_FONTS ${FIZZ_FONT_DIR}/${face}.ttf)
  add_custom_command(OUTPUT ${FIZZ_FONT_DIR}/${face}.ttf
    COMMAND ${CMAKE_COMMAND} -E make_directory ${FIZZ_FONT_DIR}
    COMMAND ${FIZZ_PYTHON} ${CMAKE_SOURCE_DIR}/tools/web/glyphs.py ${FIZZ_FONT_DIR}/glyphs-${face}.txt ${FIZZ_TEXT_SOURCES}
    COMMAND ${FIZZ_PYTHON} -m fontTools.subset /usr/share/fonts/truetype/dejavu/${face}.ttf
            --text-file=${FIZZ_FONT_DIR}/glyphs-${face}.txt --output-file=${FIZZ_FONT_DIR}/${face}.ttf
            --layout-features=kern --name-IDs=* --notdef-outline
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/web/glyphs.py ${FIZZ_TEXT_SOURCES}
    COMMENT "Cutting ${face} to the game's characters" VERBATIM)
endforeach()
add_custom_target(fizz_web_fonts DEPENDS ${FIZZ_FONTS})

# The layers, as src/CMakeLists.txt makes them for the desktop: their folders, link lines,
# precompiled headers and layer check are the same, and so is what a file may include.
set(FIZZ_WARNINGS -Wall -Wextra -Wpedantic -Werror)
# The game throws and catches; Box2D above is built without (it throws nothing). The game's
# files are compiled for the link across files (-flto, see the page's link below).
add_compile_options(-fexceptions -flto)
set(FIZZ_SOURCE_ASSETS /assets)
set(FIZZ_BUILD_ASSETS /engine)
# Code that runs once or on a tap (menus, panels, reading the content and the player's files,
# the art painted at start) is compiled for size; what runs every frame (the engine, the board,
# the levels and their camera, the obstacles, the pools) keeps the speed of -O3. Box2D comes
# built at -O3 from the libraries. The playtest layer is made as on the desktop, but nothing of
# the page names it (App.cpp leaves it out there), so none of it is linked; nor is the option
# parser, since the page reads only the few options its address gives (app/Options.cpp).
set(FIZZ_SIZE_FILES
  ".*/src/((app|art|content|playtest|progress|replay|services|ui)/.*|platform/(Log|NumberText|OutputFile|Preferences|Storage|StrictJson)\\.cpp|levels/(GameContent|LevelData|LevelDatabase|MapDatabase)\\.cpp)$")
# emcc adds -fno-inline-functions to any compile given -Os or -Oz, and under it clang marks every
# function not declared inline as never to be inlined, at the link across files too: inlining
# them again takes 12 KB off the gzipped page.
set(FIZZ_SIZE_OPTIONS -Oz -finline-functions)
add_subdirectory(${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/src)
include(${CMAKE_SOURCE_DIR}/cmake/JoinedUnits.cmake)
get_property(FIZZ_LAYER_TARGETS GLOBAL PROPERTY FIZZ_LAYER_TARGETS)
foreach(target ${FIZZ_LAYER_TARGETS})
  fizz_join_folders(${target})
endforeach()
# Nothing of the page names the playtest, so its layer is made, for the link lines the layer check
# holds, from one empty file: compiling its real files would cost the build seconds for nothing.
# Should the page ever name it, the link says which symbol is missing.
file(WRITE ${CMAKE_BINARY_DIR}/playtest-left-out.cpp "// The page names nothing of the playtest (tools/web/Game.cmake).\n")
set_property(TARGET fizz_playtest PROPERTY SOURCES ${CMAKE_BINARY_DIR}/playtest-left-out.cpp)

add_executable(fizzwhirl ${CMAKE_SOURCE_DIR}/src/app/main.cpp)
add_dependencies(fizzwhirl fizz_web_fonts)
target_compile_options(fizzwhirl PRIVATE ${FIZZ_WARNINGS})
target_link_libraries(fizzwhirl PRIVATE fizz_app)
# SDL's audio and callbacks use two runtime functions that are not linked unless named; the
# list goes through a file because CMake mangles the '$' of their names in link options.
file(WRITE ${CMAKE_BINARY_DIR}/library-funcs.json "[\"$autoResumeAudioContext\", \"$dynCall\"]")
set_target_properties(fizzwhirl PROPERTIES OUTPUT_NAME index SUFFIX ".html"
  RUNTIME_OUTPUT_DIRECTORY ${FIZZ_WEB_OUT} LINK_DEPENDS "${FIZZ_WEB_DIR}/shell.html;${FIZZ_WEB_DIR}/pre.js;${FIZZ_WEB_DIR}/phone.js;${FIZZ_FONTS}")
# The levels' proofs (assets/proofs) are checked on the desktop and are no part of a play: the
# page leaves them out.
# The whole module is optimised at the link for size, across files (-flto, -Oz), with the small
# allocator: 49 KB off the gzipped page, and tools/web/figures.sh shows the frame no slower for it
# (the files compiled at -O3 keep their speed; docs/web.md has the figures).
target_link_options(fizzwhirl PRIVATE -Oz -sMALLOC=emmalloc -flto
  -fexceptions -sUSE_SDL=0 -sALLOW_MEMORY_GROWTH=1 -sMINIFY_HTML=0 -sENVIRONMENT=web
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/library-funcs.json
  -sEXPORTED_FUNCTIONS=_main,_fizz_state,_fizz_save_replay,_fizz_safe_area,_fizz_editor_loaded,_fizz_editor_bot_done,_fizz_editor_play_state,_fizz_editor_state -sEXPORTED_RUNTIME_METHODS=ccall,cwrap
  -lidbfs.js "SHELL:--shell-file ${FIZZ_WEB_DIR}/shell.html" "SHELL:--pre-js ${FIZZ_WEB_DIR}/pre.js"
  "SHELL:--pre-js ${FIZZ_WEB_DIR}/phone.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets" "SHELL:--exclude-file *.replay"
  "SHELL:--preload-file ${FIZZ_FONT_DIR}/DejaVuSans.ttf@/engine/fonts/DejaVuSans.ttf"
  "SHELL:--preload-file ${FIZZ_FONT_DIR}/DejaVuSans-Bold.ttf@/engine/fonts/DejaVuSans-Bold.ttf")

# One round more of Binaryen's optimiser over the linked module: 8.4 KB off the gzipped page for 11
# processor seconds, and the awake frame of the figures page was 1.13 against its copy with it,
# 1.17 without (five runs each, taking turns). Rounds until nothing more comes off (--converge)
# took 0.5 KB more for 26 s more. Binaryen's optimiser comes with emscripten.
find_program(FIZZ_WASM_OPT wasm-opt REQUIRED)
function(fizz_shrink_wasm target wasm)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${FIZZ_WASM_OPT} -Oz ${wasm} -o ${wasm}
    COMMENT "Shrinking ${wasm}" VERBATIM)
endfunction()
fizz_shrink_wasm(fizzwhirl ${FIZZ_WEB_OUT}/index.wasm)
# It runs before the offline files are written, since their version is the hash of the module.
# Installable and playable offline: the icons, the manifest and the service worker, whose version
# is the hash of the files just linked.
add_custom_command(TARGET fizzwhirl POST_BUILD
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tools/web/offline.py ${FIZZ_WEB_DIR} ${FIZZ_WEB_OUT} VERBATIM)
set_property(TARGET fizzwhirl APPEND PROPERTY LINK_DEPENDS "${FIZZ_WEB_DIR}/sw.js;${FIZZ_WEB_DIR}/manifest.webmanifest")

# The frame figures of bench/ in a page of their own (not built by default): the game's frame
# against a bare Box2D step of the same bodies, in the same browser.
# It is the page's code, the same layer libraries, with the bench's figures in place of main.
add_executable(fizzwhirl_figures EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tools/web/figures_main.cpp
  ${CMAKE_SOURCE_DIR}/bench/BenchGame.cpp ${CMAKE_SOURCE_DIR}/bench/Figures.cpp ${CMAKE_SOURCE_DIR}/bench/FrameFigures.cpp
  ${CMAKE_SOURCE_DIR}/bench/RawWorld.cpp)
add_dependencies(fizzwhirl_figures fizz_web_fonts)
target_include_directories(fizzwhirl_figures PRIVATE ${CMAKE_SOURCE_DIR}/bench ${CMAKE_SOURCE_DIR}/tests)
target_compile_options(fizzwhirl_figures PRIVATE ${FIZZ_WARNINGS})
target_compile_definitions(fizzwhirl_figures PRIVATE FIZZ_SOURCE_ASSETS="/assets" FIZZ_BUILD_ASSETS="/engine")
# The bench's bare world is Box2D's own.
target_link_libraries(fizzwhirl_figures PRIVATE fizz_app box2d::box2d)
set_target_properties(fizzwhirl_figures PROPERTIES OUTPUT_NAME figures SUFFIX ".html"
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_SOURCE_DIR}/build/web-figures)
target_link_options(fizzwhirl_figures PRIVATE -Oz -sMALLOC=emmalloc -flto
  -fexceptions -sUSE_SDL=0 -sALLOW_MEMORY_GROWTH=1 -sMINIFY_HTML=0 -sENVIRONMENT=web
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/library-funcs.json
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets" "SHELL:--exclude-file *.replay"
  "SHELL:--preload-file ${FIZZ_FONT_DIR}/DejaVuSans.ttf@/engine/fonts/DejaVuSans.ttf"
  "SHELL:--preload-file ${FIZZ_FONT_DIR}/DejaVuSans-Bold.ttf@/engine/fonts/DejaVuSans-Bold.ttf")
fizz_shrink_wasm(fizzwhirl_figures ${CMAKE_SOURCE_DIR}/build/web-figures/figures.wasm)
