# Shared build helpers: one warning-flag function, one way to declare modules and tests.

function(zentrilo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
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

# zentrilo_module(NAME SOURCES... [DEPS targets...] [PRIVATE_DEPS targets...])
# Declares the static library zen_<NAME>; include paths are rooted at src/.
function(zentrilo_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(zen_${name} STATIC ${ARG_SOURCES})
  target_include_directories(zen_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(zen_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  zentrilo_warnings(zen_${name})
endfunction()

# zentrilo_test(NAME SOURCES... DEPS targets...)
# One test program per module, each test registered with CTest.
function(zentrilo_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(test_${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/test_main.cpp)
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} GTest::gtest)
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # The test main sets the headless drivers and the assets folder.
  target_compile_definitions(test_${name} PRIVATE ZEN_TEST_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets")
  zentrilo_warnings(test_${name})
  gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()
