# The browser build of the navigation module: the backend that drives Recast/Detour's own wasm build
# (npm @recast-navigation/wasm). npm installs that package into the build folder at configure time
# (from the lock file, nothing of it is committed) and its two files are copied next to the game's
# .js, where nav_backend_web.js loads them before main runs.
set(ZEN_NAV_WEB_SOURCES web/nav_backend_web.cpp)
set(ZEN_NAV_WEB_LINK_OPTIONS "SHELL:--pre-js ${CMAKE_CURRENT_LIST_DIR}/nav_backend_web.js")

set(ZEN_NAV_NPM ${CMAKE_BINARY_DIR}/nav-npm)
set(ZEN_NAV_RECAST ${ZEN_NAV_NPM}/node_modules/@recast-navigation/wasm/dist)
file(SHA256 ${CMAKE_CURRENT_LIST_DIR}/package-lock.json ZEN_NAV_LOCK_HASH)
if(NOT EXISTS ${ZEN_NAV_RECAST}/recast-navigation.wasm.wasm OR NOT ZEN_NAV_INSTALLED_LOCK STREQUAL ZEN_NAV_LOCK_HASH)
  find_program(ZEN_NPM npm REQUIRED)
  file(MAKE_DIRECTORY ${ZEN_NAV_NPM})
  configure_file(${CMAKE_CURRENT_LIST_DIR}/package.json ${ZEN_NAV_NPM}/package.json COPYONLY)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/package-lock.json ${ZEN_NAV_NPM}/package-lock.json COPYONLY)
  message(STATUS "nav: npm ci of @recast-navigation/wasm into ${ZEN_NAV_NPM}")
  execute_process(COMMAND ${ZEN_NPM} ci --no-audit --no-fund --ignore-scripts WORKING_DIRECTORY ${ZEN_NAV_NPM}
                  RESULT_VARIABLE ZEN_NAV_NPM_RESULT)
  if(NOT ZEN_NAV_NPM_RESULT EQUAL 0 OR NOT EXISTS ${ZEN_NAV_RECAST}/recast-navigation.wasm.wasm)
    message(FATAL_ERROR "nav: npm ci of @recast-navigation/wasm failed in ${ZEN_NAV_NPM}")
  endif()
  set(ZEN_NAV_INSTALLED_LOCK ${ZEN_NAV_LOCK_HASH} CACHE INTERNAL "lock file hash of the installed Recast package")
endif()
# Next to the game's .js (the build folder's top, where the program is linked) and next to test programs.
foreach(dir ${CMAKE_BINARY_DIR} ${ZEN_NAV_EXTRA_RECAST_DIRS})
  foreach(f recast-navigation.wasm.js recast-navigation.wasm.wasm)
    configure_file(${ZEN_NAV_RECAST}/${f} ${dir}/${f} COPYONLY)
  endforeach()
endforeach()
