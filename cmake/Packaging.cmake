# What `cmake --install` puts where a Linux desktop looks for it, and the Debian package that
# `cpack -G DEB` makes from the same files.

install(TARGETS quillet RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The program finds its language tables through this same relative path (see
# LocalizationCatalog), so an installation works under any prefix.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/QuilletLocalization.bundle
        DESTINATION ${CMAKE_INSTALL_DATADIR}/quillet)
install(FILES ${PROJECT_SOURCE_DIR}/resources/quillet.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/quillet.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_PACKAGE_NAME quillet)
set(CPACK_PACKAGE_VENDOR "Quillet")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Pin windows as live, always-on-top mini windows")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Quillet lives in the system tray of an X11 desktop. Pin another application's window, or a\n"
    "rectangle of it, and Quillet shows it as a small, always-on-top panel with the window's\n"
    "live picture at a chosen scale, frame rate and opacity.")
set(CPACK_PACKAGE_CONTACT "Quillet developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
# Library dependencies come from the program itself (dpkg-shlibdeps); Qt's X11 platform plugin
# is loaded at run time, so no library link names it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# Fonts that cover every interface language, and a tray host for the status icon.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-core, fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "trayer | stalonetray")
include(CPack)
