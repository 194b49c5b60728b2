# Shared build helpers: one warning-flag function, one way to declare modules and tests.

function(zentrilo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
  # In a unity batch every source is an included file, so g++ takes a source's own file-local types
  # for a header's.
  if(ZEN_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# The fuzz build (clang only): every library carries libFuzzer's coverage and the sanitizers.
if(ZEN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZEN_FUZZ needs clang (CXX=clang++); scripts/fuzz.sh sets it up")
  endif()
  # (-fsanitize=function with coverage fails to assemble in clang 14: "difference across sections".)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(ZEN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Unity batches: a file whose static helpers or macros must not meet another file's is kept out with
# set_source_files_properties(FILE PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON).
set(CMAKE_UNITY_BUILD ${ZEN_UNITY})
set(CMAKE_UNITY_BUILD_BATCH_SIZE ${ZEN_UNITY_BATCH})

# The standard headers most sources include, precompiled once per build; every library, the game
# and the benchmarks reuse it. (clang and emscripten are stricter about reused headers: g++ only.)
set(ZEN_STD_HEADERS <algorithm> <array> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <functional> <limits>
                    <map> <memory> <optional> <string> <string_view> <unordered_map> <utility> <vector>)
if(ZEN_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/zen_std_pch.cpp CONTENT "// The standard headers' precompiled form.\n")
  add_library(zen_std_pch OBJECT ${PROJECT_BINARY_DIR}/zen_std_pch.cpp)
  target_precompile_headers(zen_std_pch PRIVATE ${ZEN_STD_HEADERS})
  set_target_properties(zen_std_pch PROPERTIES UNITY_BUILD OFF)
endif()

# zentrilo_pch(TARGET [FROM pch-target] [DEPS targets...]): TARGET compiles with an already precompiled
# header. SDL's compile flags define _REENTRANT, which the shared header was built without, so g++
# would refuse it: targets that compile with SDL's flags go without.
function(zentrilo_pch target)
  cmake_parse_arguments(ARG "" "FROM" "DEPS" ${ARGN})
  if(NOT ARG_FROM)
    set(ARG_FROM zen_std_pch)
  endif()
  if(TARGET ${ARG_FROM} AND NOT "PkgConfig::SDL2" IN_LIST ARG_DEPS)
    target_precompile_headers(${target} REUSE_FROM ${ARG_FROM})
  endif()
endfunction()

# zentrilo_module(NAME SOURCES... [DEPS targets...] [PRIVATE_DEPS targets...])
# Declares the static library zen_<NAME>; include paths are rooted at src/.
function(zentrilo_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(zen_${name} STATIC ${ARG_SOURCES})
  target_include_directories(zen_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(zen_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  zentrilo_warnings(zen_${name})
  zentrilo_pch(zen_${name} DEPS ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
endfunction()

# zentrilo_test(NAME SOURCES... DEPS targets...)
# One test program per module, each test registered with CTest.
function(zentrilo_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(test_${name} ${ARG_SOURCES})
  # zen_test_main (tests/CMakeLists.txt): the main, compiled once, which sets the headless drivers
  # and the assets folder, and GoogleTest's precompiled header.
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} zen_test_main)
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(test_${name} PRIVATE ZEN_TEST_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets")
  zentrilo_warnings(test_${name})
  zentrilo_pch(test_${name} FROM zen_test_pch DEPS ${ARG_DEPS})
  gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()
