# `cmake --install` and the Debian package. The game folder goes whole into
# lib/kelvane (the programs find their data beside themselves, wherever the
# prefix is), the programs are reached through relative links in bin/, and
# the desktop entries, icon and AppStream file go where desktops look.
include(GNUInstallDirs)

set(KELVANE_INSTALL_GAME_DIR ${CMAKE_INSTALL_LIBDIR}/kelvane)
# Debian puts programs' private folders in lib/, not lib/<triplet>.
if(KELVANE_INSTALL_GAME_DIR MATCHES "^lib/[^/]+-linux-gnu/kelvane$")
  set(KELVANE_INSTALL_GAME_DIR lib/kelvane)
endif()

set(_programs kelvane kelvane-hostsim kelvane-report)
if(KELVANE_BUILD_CONFIGURATOR)
  list(APPEND _programs kelvane-configurator)
endif()

install(TARGETS ${_programs} RUNTIME DESTINATION ${KELVANE_INSTALL_GAME_DIR})
# The data the build put into the game folder; not what a run there leaves.
install(DIRECTORY ${KELVANE_GAME_DIR}/ DESTINATION ${KELVANE_INSTALL_GAME_DIR}
  PATTERN kelvane EXCLUDE
  PATTERN kelvane-hostsim EXCLUDE
  PATTERN kelvane-report EXCLUDE
  PATTERN kelvane-configurator EXCLUDE
  PATTERN log.txt EXCLUDE
  PATTERN records EXCLUDE
  PATTERN game.cfg EXCLUDE
  PATTERN "*.png.tmp" EXCLUDE)

# bin/<program> -> ../lib/kelvane/<program>, made here and installed as links.
file(RELATIVE_PATH _to_game ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${KELVANE_INSTALL_GAME_DIR})
set(_links ${CMAKE_BINARY_DIR}/install-links)
file(MAKE_DIRECTORY ${_links})
foreach(program ${_programs})
  file(CREATE_LINK ${_to_game}/${program} ${_links}/${program} SYMBOLIC)
  install(PROGRAMS ${_links}/${program} DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

set(_dist ${PROJECT_SOURCE_DIR}/dist)
install(FILES ${_dist}/org.norvale.Kelvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
if(KELVANE_BUILD_CONFIGURATOR)
  install(FILES ${_dist}/org.norvale.Kelvane.Configurator.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endif()
configure_file(${_dist}/org.norvale.Kelvane.metainfo.xml.in ${CMAKE_BINARY_DIR}/org.norvale.Kelvane.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/org.norvale.Kelvane.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The boat, as assetgen draws it for the window icon.
install(FILES ${KELVANE_GAME_DIR}/boat.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps
  RENAME org.norvale.Kelvane.png)

# cpack -G DEB (scripts/package.sh).
set(CPACK_PACKAGE_NAME kelvane)
set(CPACK_PACKAGE_VENDOR Norvale)
set(CPACK_PACKAGE_CONTACT "Norvale <kelvane@norvale.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "neurofeedback training as a boat race on a lake")
set(CPACK_PACKAGE_DESCRIPTION
  "Kelvane is the reward display of a neurofeedback training set-up: the therapist's host streams feedback values, thresholds, reward ticks and round commands, and the trainee's boat speeds up while the trainee does well. With the Kelvane Configurator and a host simulator that also bridges OSC.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Debian 12's packages of every library the three programs load, the GL
# drivers, the Qt platform plugins and the font the dialog draws with.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libc6 (>= 2.36), libstdc++6 (>= 12), libgcc-s1, libirrlicht1.8 (>= 1.8.5), libglx0, libopengl0, libgl1-mesa-dri, libx11-6, libxrandr2, libxinerama1, libsdl2-2.0-0 (>= 2.26), libsdl2-mixer-2.0-0 (>= 2.6), libexpat1, liblo7 (>= 0.31), libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), qt6-qpa-plugins, fonts-dejavu-core")
include(CPack)
