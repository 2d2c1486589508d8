# The test binary's cases run a few to a process instead of one each: a process of the sanitizer
# build costs about a seventh of a second to start and end (its shadow memory, a binary of a
# hundred megabytes), which over eight hundred cases was a hundred processor seconds of nothing.
# Every case is still run, by its full name: after each build the binary lists its cases, and
# ctest gets one test per run of up to FIZZ_TEST_CASES_PER_RUN cases of one suite, named
# "Suite.*" (the whole suite) or "Suite.*[2/3]" (its second run of three). A case listed in
# `ALONE` is a test of its own under its full name, so that a stage can leave it out by name.
# Usage: fizz_add_test_runs(TARGET ALONE case... PROPERTIES property value...)
set(FIZZ_TEST_CASES_PER_RUN 20 CACHE STRING "test cases run in one process by ctest")
set(FIZZ_TEST_RUNS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/TestRunsList.cmake)

function(fizz_add_test_runs target)
  cmake_parse_arguments(T "" "" "ALONE;PROPERTIES" ${ARGN})
  set(listed ${CMAKE_CURRENT_BINARY_DIR}/${target}_runs.cmake)
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${target}_runs_include.cmake)
  list(JOIN T_ALONE "|" alone)
  list(JOIN T_PROPERTIES "|" properties)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:${target}> -DOUT=${listed} -DDIR=${CMAKE_CURRENT_BINARY_DIR}
            -DPER_RUN=${FIZZ_TEST_CASES_PER_RUN} "-DALONE=${alone}" "-DPROPERTIES=${properties}"
            -P ${FIZZ_TEST_RUNS_SCRIPT}
    BYPRODUCTS ${listed} VERBATIM)
  file(WRITE ${include} "if(EXISTS \"${listed}\")\n  include(\"${listed}\")\nelse()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()
