# The browser build (Emscripten): WebGL2, no threads, exceptions on, the C libraries from the prefix that
# scripts/web-deps.sh builds (ZEN_WEB_PREFIX). scripts/web-build.sh configures it; only src/platform/
# knows it is in a browser.
if(NOT ZEN_WEB_PREFIX OR NOT EXISTS "${ZEN_WEB_PREFIX}/lib/pkgconfig/sdl2.pc")
  message(FATAL_ERROR "ZEN_WEB_PREFIX must name the prefix scripts/web-deps.sh built")
endif()

# pkg-config sees only the prefix and our own folder, never the host's SDL.
set(ZEN_WEB_CFG "${CMAKE_BINARY_DIR}/web-cfg")
file(MAKE_DIRECTORY "${ZEN_WEB_CFG}/pkgconfig" "${ZEN_WEB_CFG}/include")
set(ENV{PKG_CONFIG_LIBDIR} "${ZEN_WEB_PREFIX}/lib/pkgconfig:${ZEN_WEB_CFG}/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
list(APPEND CMAKE_FIND_ROOT_PATH "${ZEN_WEB_PREFIX}" "${ZEN_WEB_CFG}")

# Header-only libraries come from the machine's Debian headers through a folder of their own, so that
# -I/usr/include (with the host's SDL in it) never reaches the compiler.
foreach(dir nlohmann stb)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/install-deps.sh")
  endif()
  file(CREATE_LINK "/usr/include/${dir}" "${ZEN_WEB_CFG}/include/${dir}" SYMBOLIC)
endforeach()
file(WRITE "${ZEN_WEB_CFG}/pkgconfig/stb.pc"
     "Name: stb\nDescription: stb headers\nVersion: 0\nCflags: -I${ZEN_WEB_CFG}/include/stb\nLibs:\n")
file(WRITE "${ZEN_WEB_CFG}/nlohmann_jsonConfig.cmake"
     "if(NOT TARGET nlohmann_json::nlohmann_json)\n"
     "  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)\n"
     "  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES \"${ZEN_WEB_CFG}/include\")\n"
     "endif()\n")
set(nlohmann_json_DIR "${ZEN_WEB_CFG}" CACHE PATH "" FORCE)
# The desktop finds these headers in /usr/include without asking; so does every target here.
include_directories(SYSTEM "${ZEN_WEB_CFG}/include")

# <coroutine> (libc++ 13 has only the experimental one); the desktop never sees this folder.
include_directories(SYSTEM "${PROJECT_SOURCE_DIR}/src/platform/web/compat")
# Routines hand control to each other by symmetric transfer, which clang 14 lowers to tail calls: wasm
# needs its tail-call feature for them (Chrome 112, Firefox 121, Safari 18.2 and later).
add_compile_options(-fexceptions -mtail-call -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions -mtail-call)

# JS library names start with '$', which no shell or ninja line carries safely: they go through a file.
file(WRITE "${ZEN_WEB_CFG}/library_funcs.json" "[\"$autoResumeAudioContext\", \"$dynCall\"]")

# What the page's binary needs: WebGL2 only, a heap that grows with big battles, IndexedDB for the
# settings store, SDL audio's resume on the first touch.
set(ZEN_WEB_LINK_OPTIONS
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
    -sENVIRONMENT=web -sEXIT_RUNTIME=0
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${ZEN_WEB_CFG}/library_funcs.json"
    "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','callMain','addRunDependency','removeRunDependency']"
    -lidbfs.js)

# zentrilo_web_page(TARGET): links TARGET as the page's program next to index.html in the build folder:
# <name>.js, <name>.wasm, and <name>.data with assets/ packed at /assets (the game's assets root there).
function(zentrilo_web_page target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
  target_link_options(${target} PRIVATE ${ZEN_WEB_LINK_OPTIONS}
                      "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/src/platform/web/pre.js"
                      "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/src/platform/web/pre.js")
  add_custom_command(TARGET ${target} POST_BUILD
                     COMMAND ${CMAKE_COMMAND} -DDIR=${CMAKE_BINARY_DIR} -P ${PROJECT_SOURCE_DIR}/web/files_json.cmake
                     VERBATIM)
endfunction()
