# Fewer, larger translation units: the files of one folder are compiled together, a few at a
# time, so that the heavy headers (the standard library, JSON, the test framework) are parsed
# once per group instead of once per file. A file whose names at namespace scope clash with a
# neighbour's (a helper, type or constant of the same name in an unnamed namespace, or one a
# `using` brings in) is listed below and compiled by itself; the same list serves every build.
# Usage: fizz_unity(TARGET)
set(FIZZ_UNITY_BATCH 8 CACHE STRING "files per translation unit in the unity builds")
option(FIZZ_UNITY "Compile folders together (fewer translation units)" ON)
set(FIZZ_UNITY_ALONE
  src/platform/Input.cpp src/platform/Scheduler.cpp src/platform/Tween.cpp src/platform/UISystem.cpp
  src/progress/TipsSeen.cpp src/progress/ScoreStore.cpp src/progress/BoosterStore.cpp src/services/SocialSdk.cpp
  src/ui/TipController.cpp
  tests/obstacles/DropObject_test.cpp tests/reliability/DataDir_test.cpp tests/content/ShippedContent_test.cpp)

function(fizz_unity target)
  if(NOT FIZZ_UNITY)
    return()
  endif()
  set(U_ALONE ${FIZZ_UNITY_ALONE})
  list(TRANSFORM U_ALONE PREPEND ${CMAKE_SOURCE_DIR}/)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(count_)
  foreach(file ${sources})
    cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${dir})
    if(NOT file MATCHES "\\.cpp$" OR file IN_LIST U_ALONE)
      continue()
    endif()
    cmake_path(GET file PARENT_PATH folder)
    cmake_path(GET folder FILENAME name)
    if(NOT DEFINED count_${name})
      set(count_${name} 0)
    endif()
    math(EXPR batch "${count_${name}} / ${FIZZ_UNITY_BATCH}")
    math(EXPR count_${name} "${count_${name}} + 1")
    set_source_files_properties(${file} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${name}_${batch})
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()
