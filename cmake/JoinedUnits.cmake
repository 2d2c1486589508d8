# Fewer, larger translation units: the files of one folder are compiled together, a few at a
# time, so that the heavy headers (the standard library, JSON, the test framework) are parsed
# once per group instead of once per file. Each group is a generated file that includes its
# members; the members stay in the target's list, not compiled on their own. A file whose names
# at namespace scope clash with a neighbour's (a helper, type or constant of the same name in an
# unnamed namespace, or one a `using` brings in) is listed below and compiled by itself, as is a
# file with compile settings of its own or one made by the build; the same list serves every
# build. Usage: fizz_join_folders(TARGET)
set(FIZZ_JOIN_BATCH 8 CACHE STRING "files per translation unit when folders are compiled together")
option(FIZZ_JOIN "Compile folders together (fewer translation units)" ON)
set(FIZZ_JOIN_ALONE
  src/platform/Input.cpp src/platform/Scheduler.cpp src/platform/Tween.cpp src/platform/UISystem.cpp
  src/progress/TipsSeen.cpp src/progress/BoosterStore.cpp src/services/SocialSdk.cpp
  src/ui/TipController.cpp
  tests/obstacles/DropObject_test.cpp tests/reliability/DataDir_test.cpp tests/content/ShippedContent_test.cpp
  # A class of its own that holds a type of the file's unnamed namespace (g++ warns only when the
  # file is included from another).
  bench/RawWorld.cpp
  # Compiled into the benchmarks too: a file's settings are its folder's, shared by every target.
  tests/support/AllocationCounter.cpp tests/support/WarmPlay.cpp)

function(fizz_join_folders target)
  if(NOT FIZZ_JOIN)
    return()
  endif()
  set(alone ${FIZZ_JOIN_ALONE})
  list(TRANSFORM alone PREPEND ${CMAKE_SOURCE_DIR}/)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(groups "")
  foreach(file ${sources})
    cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${dir})
    if(NOT file MATCHES "\\.cpp$" OR file IN_LIST alone OR NOT file MATCHES "^${CMAKE_SOURCE_DIR}/")
      continue()
    endif()
    set(own "")
    foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES SKIP_PRECOMPILE_HEADERS)
      get_source_file_property(value ${file} TARGET_DIRECTORY ${target} ${property})
      if(value)
        set(own TRUE)
      endif()
    endforeach()
    if(own)
      continue()
    endif()
    cmake_path(GET file PARENT_PATH folder)
    cmake_path(GET folder FILENAME name)
    if(NOT DEFINED count_${name})
      set(count_${name} 0)
    endif()
    math(EXPR batch "${count_${name}} / ${FIZZ_JOIN_BATCH}")
    math(EXPR count_${name} "${count_${name}} + 1")
    set(group ${name}_${batch})
    if(NOT group IN_LIST groups)
      list(APPEND groups ${group})
      set(members_${group} "")
    endif()
    list(APPEND members_${group} ${file})
  endforeach()
  foreach(group ${groups})
    set(text "// Made by the build (cmake/JoinedUnits.cmake): the files of one folder compiled together.\n")
    foreach(file ${members_${group}})
      string(APPEND text "#include \"${file}\"\n")
    endforeach()
    set(joined ${CMAKE_CURRENT_BINARY_DIR}/joined/${target}_${group}.cpp)
    # Written only when it changes, so that a new configure does not rebuild every group.
    if(EXISTS ${joined})
      file(READ ${joined} old)
    else()
      set(old "")
    endif()
    if(NOT old STREQUAL text)
      file(WRITE ${joined} "${text}")
    endif()
    set_source_files_properties(${members_${group}} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
    target_sources(${target} PRIVATE ${joined})
  endforeach()
endfunction()
