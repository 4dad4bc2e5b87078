# The Debian package of both programs, made by CPack's DEB generator from the install rules of
# the top build file (scripts/package.sh builds it). Its Depends come from the binaries through
# dpkg-shlibdeps. The project's address and the maintainer's are placeholders (example.org, a
# reserved domain) until the project has a public home.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmarkoset)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Quillamor)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "settings tool for the Velmarko2 controller board")
set(CPACK_PACKAGE_DESCRIPTION
    "Velmarkoset reads a plain-text format description file, builds a settings form
from it, reads the configuration blocks of a Velmarko2 board over USB HID or
TCP, checks each value against its range and writes the values back. Snapshots
of a board are saved to files, compared and carried over to the format file of
a new firmware.
.
The package holds the desktop tool velmarkoset and the command-line program
velmarko, which does the same without a window for scripts and production
lines and runs a simulated board. A udev rule gives the logged-in user access
to the board without root.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # velmarkoset_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Velmarkoset maintainers <velmarkoset@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://velmarkoset.example.org/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/linux/postinst ${PROJECT_SOURCE_DIR}/linux/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
