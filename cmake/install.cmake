# Installed like a Linux game: <prefix>/bin/zentrilo, its data in <prefix>/share/zentrilo/assets
# (the binary looks there relative to itself), a desktop entry and an icon. Everything a player
# needs is the "runtime" component; `cpack` makes a .deb of it.
include(GNUInstallDirs)

if(TARGET zentrilo)
  install(TARGETS zentrilo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zentrilo/assets
        COMPONENT runtime)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/zentrilo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT runtime)
# The icon is a picture of the game: zentrilo-battle-frames --out DIR --width 256 --height 256
#   --frames 1 --every 1 --gap 1.1 --zoom 2.6 (its first frame).
install(FILES ${PROJECT_SOURCE_DIR}/packaging/zentrilo-256.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME zentrilo.png COMPONENT runtime)

# A binary built outside the source tree finds the data through this link, as an installed one
# finds share/zentrilo/assets.
if(NOT PROJECT_BINARY_DIR STREQUAL PROJECT_SOURCE_DIR AND NOT EXISTS ${PROJECT_BINARY_DIR}/assets)
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/assets ${PROJECT_BINARY_DIR}/assets SYMBOLIC)
endif()

set(CPACK_PACKAGE_NAME zentrilo)
set(CPACK_PACKAGE_VENDOR "Zentrilo developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Draw an army on the battlefield and watch the ragdoll battle")
set(CPACK_PACKAGE_DESCRIPTION
    "A single-player 3D battle game: pick a troop type, draw strokes on the ground (each point becomes one soldier) and press go; the battle runs by itself with physically simulated ragdolls.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL runtime)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_NAME zentrilo)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Zentrilo developers")
# The package depends on the shared libraries the binary links, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL and epoxy open the GL and EGL libraries at run time, so dpkg-shlibdeps does not see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libegl1")
include(CPack)
