# The Debian package: "cpack -G DEB" in the build folder writes
# zenitharo_<version>_<arch>.deb with what "cmake --install" installs, under /usr.
# The libraries it links (SDL2, libpng, zlib, the C++ run-time) come in through
# dpkg-shlibdeps (package dpkg-dev); the program needs nothing else at run time.
set(CPACK_PACKAGE_NAME zenitharo)
set(CPACK_PACKAGE_VENDOR "The Zenitharo developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The licence: MIT for the code, the shipped data's own terms beside it (LICENSE;
# the package's machine-readable /usr/share/doc/zenitharo/copyright, desktop.cmake).
set(CPACK_RESOURCE_FILE_LICENSE "${CMAKE_SOURCE_DIR}/LICENSE")
set(CPACK_RPM_PACKAGE_LICENSE "MIT and CC-BY-4.0 and LGPL-3.0-or-later")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive astronomy program for the Sun, Moon and planets")
# The extended description, as dpkg shows it: lines within 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "For any date, time and place Zenitharo computes the Sun, the Moon, the\n"
    "planets, Pluto and Jupiter's four great moons, and shows them in four views\n"
    "on a 16-colour screen: heliocentric, equatorial, horizon and Jupiter's moons.\n"
    "A city database and an astronomical diary keep their data in dBASE-style\n"
    "files.\n"
    "\n"
    "The command-line tools zenitharo-ephem (positions as tables, CSV or JSON),\n"
    "zenitharo-almanac (rise, set, twilight, phases and other events at a place,\n"
    "as tables, CSV, JSON or iCalendar) and zenitharo-db (dump, check and index\n"
    "the database files) come with it.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Zenitharo developers <maintainers@zenitharo.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Debian revision 1 of the release: the package's changelog is changelog.Debian.gz.
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ZENITHARO_DEB_RELEASE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The desktop's icon and menu caches are refreshed by the triggers of the
# packages that own them; bash-completion and man are optional helpers.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion, man-db")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
