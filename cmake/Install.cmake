# Installing like a desktop program: the program folder (the program with the
# folders it expects beside it) goes to lib/murmelo, a launcher to bin, and
# the menu entry, icon and metainfo to share. `cpack -G DEB` makes the Debian
# package from the same rules.
#
#   <prefix>/lib/murmelo/Murmelo, flashcheck, English.ini, SWF/, help/
#   <prefix>/bin/murmelo -> ../lib/murmelo/Murmelo
#   <prefix>/share/applications/net.murmelo.Murmelo.desktop
#   <prefix>/share/icons/hicolor/scalable/apps/net.murmelo.Murmelo.svg
#   <prefix>/share/metainfo/net.murmelo.Murmelo.metainfo.xml
#
# MP3/ and MRL/ are not installed: an installed program folder is read-only
# for its users, so the program keeps their files in their data folder.

set(MURMELO_APP_ID net.murmelo.Murmelo)
set(MURMELO_INSTALL_DIR lib/murmelo)
set(_pkg ${PROJECT_SOURCE_DIR}/packaging)

install(TARGETS Murmelo flashcheck RUNTIME DESTINATION ${MURMELO_INSTALL_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/assets/English.ini DESTINATION ${MURMELO_INSTALL_DIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/help/ DESTINATION ${MURMELO_INSTALL_DIR}/help)
# the players as the build made them; the parameter files there are written
# by runs from the build folder and are no part of the program
install(DIRECTORY ${MURMELO_BIN_DIR}/SWF/ DESTINATION ${MURMELO_INSTALL_DIR}/SWF
        FILES_MATCHING PATTERN "*.swf" PATTERN "*.htm" PATTERN "*.mp3")

# The launcher is a relative link, so it holds under any prefix and DESTDIR;
# the program finds its folder through the link's target.
set(_launcher ${CMAKE_CURRENT_BINARY_DIR}/launcher/murmelo)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/launcher)
file(CREATE_LINK ../${MURMELO_INSTALL_DIR}/Murmelo ${_launcher} SYMBOLIC)
install(FILES ${_launcher} DESTINATION bin)

install(FILES ${_pkg}/${MURMELO_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${_pkg}/${MURMELO_APP_ID}.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${_pkg}/${MURMELO_APP_ID}.metainfo.xml DESTINATION share/metainfo)

# Debian package
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME murmelo)
set(CPACK_PACKAGE_VENDOR "Vantrel Software, Inc.")
set(CPACK_PACKAGE_CONTACT "Vantrel Software <support@murmelo.net>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "put a spoken voice message on a web page or into an e-mail")
set(CPACK_PACKAGE_DESCRIPTION
    "Murmelo is a wizard that records a voice message (or imports an MP3 file), lets you \
choose a player control, generates the files that play the message on a web page, \
uploads them by FTP and gives you the HTML code or an e-mail link to paste.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.murmelo.net/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# the dependencies come from the libraries the programs link (the browser
# engine's libraries bring its helper process along)
include(CPack)
