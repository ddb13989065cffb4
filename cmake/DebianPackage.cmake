# cpack -G DEB: a Debian package of what the install rules put below /usr.
# Its dependencies on libraries come from the binaries (dpkg-shlibdeps); the
# programs tavro runs come beside them.
set(CPACK_PACKAGE_NAME tavro)
set(CPACK_PACKAGE_VENDOR "The tavro developers")
set(CPACK_PACKAGE_CONTACT "The tavro developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "offline mail reader for the QWK packets of BBSes")
set(CPACK_PACKAGE_DESCRIPTION
    "tavro unpacks the QWK mail packets of bulletin-board systems, shows their
conferences and messages, and lets you answer them in your own text editor;
the replies are packed into a REP packet for upload. tavro-unzip extracts
the ZIP packets; kivex, its companion, runs Info-ZIP unzip on every zip file
that a wildcard matches, and on the packets tavro-unzip hands it.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# kivex runs unzip for the ZIP packets tavro-unzip hands it; zip builds the
# REP packets.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "unzip, zip")
# Replies are written in a text editor, which runs in a terminal; the SVG
# plugin draws the program's icon.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "nano | editor, xterm | x-terminal-emulator, libqt6svg6")
# The archivers of Lzh and Arc packets.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "jlha-utils, arc")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_GENERATOR DEB)
include(CPack)
