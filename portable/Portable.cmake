# Box2D and the math functions of the simulation, compiled here from Debian's source packages
# (tools/fetch-sources.sh fetches them once), the same way for the desktop, headless and the
# browser: the targets box2d::box2d and fizz_math. docs/replays.md says why.
if(TARGET box2d)
  return()
endif()
enable_language(C)
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH FIZZ_PORTABLE_ROOT)
set(FIZZ_SOURCES_DIR "${FIZZ_PORTABLE_ROOT}/build/sources" CACHE PATH "where the fetched source packages are kept")
execute_process(COMMAND bash ${FIZZ_PORTABLE_ROOT}/tools/fetch-sources.sh ${FIZZ_SOURCES_DIR}
  OUTPUT_VARIABLE fetched RESULT_VARIABLE fetch_status)
string(REGEX MATCH "box2d=([^\n]*)" _ "${fetched}")
set(FIZZ_BOX2D_SOURCE "${CMAKE_MATCH_1}")
string(REGEX MATCH "musl=([^\n]*)" _ "${fetched}")
set(FIZZ_MUSL_SOURCE "${CMAKE_MATCH_1}")
if(NOT fetch_status EQUAL 0 OR NOT IS_DIRECTORY "${FIZZ_BOX2D_SOURCE}" OR NOT IS_DIRECTORY "${FIZZ_MUSL_SOURCE}")
  message(FATAL_ERROR "the sources of Box2D and musl could not be fetched (tools/fetch-sources.sh ${FIZZ_SOURCES_DIR})")
endif()
# The build reruns this when the patch or the fetching changes.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${FIZZ_PORTABLE_ROOT}/tools/fetch-sources.sh ${CMAKE_CURRENT_LIST_DIR}/box2d-portable-math.patch)

# musl's functions and what they call, each renamed by musl-prefix.h.
set(FIZZ_MUSL_MATH sinf cosf atan2f atanf powf expf logf sin cos atan2 atan pow exp log
  __sindf __cosdf __rem_pio2f __rem_pio2_large __sin __cos __rem_pio2 scalbn floor
  powf_data exp2f_data logf_data exp_data log_data pow_data
  __math_divzero __math_divzerof __math_invalid __math_invalidf __math_oflow __math_oflowf
  __math_uflow __math_uflowf __math_xflow __math_xflowf)
list(TRANSFORM FIZZ_MUSL_MATH PREPEND ${FIZZ_MUSL_SOURCE}/src/math/)
list(TRANSFORM FIZZ_MUSL_MATH APPEND .c)
option(FIZZ_HOST_MATH "the C library's math under the shared names, to measure the shared math's cost" OFF)
if(FIZZ_HOST_MATH)
  add_library(fizz_math STATIC ${CMAKE_CURRENT_LIST_DIR}/host_math.c)
  target_include_directories(fizz_math PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(fizz_math PUBLIC m)
else()
  add_library(fizz_math STATIC ${FIZZ_MUSL_MATH})
  set_target_properties(fizz_math PROPERTIES C_STANDARD 99 C_EXTENSIONS OFF)
  target_include_directories(fizz_math PUBLIC ${CMAKE_CURRENT_LIST_DIR}
    PRIVATE ${FIZZ_MUSL_SOURCE}/src/internal ${FIZZ_MUSL_SOURCE}/arch/generic)
  # musl's own flags for its math: the rounding mode and the exact evaluation it relies on.
  target_compile_options(fizz_math PRIVATE -include ${CMAKE_CURRENT_LIST_DIR}/musl-prefix.h -ffp-contract=off
    -fno-fast-math -frounding-math -fno-strict-aliasing -w -fno-sanitize=all
    $<$<C_COMPILER_ID:GNU>:-fexcess-precision=standard>)
  target_compile_definitions(fizz_math PRIVATE _DEFAULT_SOURCE)
endif()

file(GLOB FIZZ_BOX2D_SOURCES ${FIZZ_BOX2D_SOURCE}/src/*/*.cpp)
add_library(box2d STATIC ${FIZZ_BOX2D_SOURCES})
target_include_directories(box2d PUBLIC ${FIZZ_BOX2D_SOURCE}/include PRIVATE ${FIZZ_BOX2D_SOURCE}/src)
# The step's profile (b2Profile) is never read: no clock is read for it, unless asked for to
# measure what that saves.
option(FIZZ_BOX2D_TIMERS "Box2D's profile timers on, to measure what leaving them out saves" OFF)
if(NOT FIZZ_BOX2D_TIMERS)
  target_compile_definitions(box2d PRIVATE B2_NO_TIMER)
endif()
# -fno-sanitize=all: the sanitizer and fuzz builds look at the game's code, as when Box2D came
# from the system's library; Box2D's joints are made by placement in a way the vptr check
# reports.
target_compile_options(box2d PRIVATE -ffp-contract=off -fno-fast-math -w -fno-sanitize=all)
target_link_libraries(box2d PUBLIC fizz_math)
add_library(box2d::box2d ALIAS box2d)
