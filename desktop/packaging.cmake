# The Debian package: "cpack -G DEB" in the build folder writes
# zenitharo_<version>_<arch>.deb with what "cmake --install" installs, under /usr.
# The libraries it links (SDL2, libpng, zlib, the C++ run-time) come in through
# dpkg-shlibdeps (package dpkg-dev); the program needs nothing else at run time.
set(CPACK_PACKAGE_NAME zenitharo)
set(CPACK_PACKAGE_VENDOR "The Zenitharo developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive astronomy program for the Sun, Moon and planets")
set(CPACK_PACKAGE_DESCRIPTION
    "For any date, time and place Zenitharo computes the Sun, the Moon, the planets, Pluto and\n"
    "Jupiter's four great moons, and shows them in four views on a 16-colour screen:\n"
    "heliocentric, equatorial, horizon and Jupiter's moons. A city database and an\n"
    "astronomical diary keep their data in dBASE-style files.\n"
    "\n"
    "The command-line tools zenitharo-ephem (positions as tables, CSV or JSON),\n"
    "zenitharo-almanac (rise, set, twilight, phases and other events at a place, as\n"
    "tables, CSV, JSON or iCalendar) and zenitharo-db (dump, check and index the\n"
    "database files) come with it.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Zenitharo developers <maintainers@zenitharo.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The desktop's icon and menu caches are refreshed by the triggers of the
# packages that own them; bash-completion and man are optional helpers.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion, man-db")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
