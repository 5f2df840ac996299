# What `cmake --install` puts on a machine, and the Debian package made
# from it by CPack (scripts/package).
include(GNUInstallDirs)

install(TARGETS zyr zyr-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The desktop's side: the program in the menus, our four file types, the
# icon in the hicolor theme (scalable, and 48 px rendered from the SVG).
install(FILES ${PROJECT_SOURCE_DIR}/packaging/zyr.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/zyr.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/zyr.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

add_executable(render_icon ${PROJECT_SOURCE_DIR}/packaging/render_icon.cpp)
target_link_libraries(render_icon PRIVATE Qt6::Gui Qt6::Svg)
set(_icon48 ${PROJECT_BINARY_DIR}/packaging/48x48/zyr.png)
add_custom_command(OUTPUT ${_icon48}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging/48x48
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:render_icon> ${PROJECT_SOURCE_DIR}/resources/icons/zyr.svg 48 ${_icon48}
    DEPENDS render_icon ${PROJECT_SOURCE_DIR}/resources/icons/zyr.svg
    COMMENT "Rendering the 48 px icon")
add_custom_target(zyr_icons ALL DEPENDS ${_icon48})
install(FILES ${_icon48} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps)

install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The package: dependencies on the Qt libraries found by dpkg-shlibdeps,
# plus the fonts the windows and the printed report are designed for. The
# desktop's MIME and menu caches are brought up to date by the triggers of
# shared-mime-info and desktop-file-utils.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zyr)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ZYR")
set(CPACK_PACKAGE_CONTACT "ZYR developers <zyr@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Viewer for statistical cubes and report files (Greek interface)")
set(CPACK_PACKAGE_DESCRIPTION "ZYR shows statistical cubes (.qmx) as a pivot bar, a grid and a chart,
and opens browser reports (.pbw), saved reports (.rps) and character-mode
print files (.prt). zyr-tool makes, dumps and prints the same files from the
command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-liberation2")
include(CPack)
