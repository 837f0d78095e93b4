# Installation of everything beside the programs: the shipped data, the desktop
# entry, its AppStream metadata, the icons, the manual pages, the bash
# completion, the copyright file and the package's changelog. The manual pages are made at build time by help2man from each
# program's --help, so they always say what the program says.
set(_zen_desktop "${CMAKE_SOURCE_DIR}/desktop")
install(DIRECTORY "${CMAKE_SOURCE_DIR}/data/" DESTINATION ${CMAKE_INSTALL_DATADIR}/zenitharo)
# The Debian package's documents: the machine-readable copyright of the code and
# of every shipped data file, and the changelog (gzip -9n: no name, no time).
set(ZENITHARO_DEB_RELEASE 1)
set(_zen_changelog "${CMAKE_BINARY_DIR}/doc/changelog.Debian")
configure_file("${_zen_desktop}/changelog.Debian.in" "${_zen_changelog}" @ONLY)
add_custom_command(
  OUTPUT "${_zen_changelog}.gz"
  COMMAND gzip -9nkf "${_zen_changelog}"
  DEPENDS "${_zen_changelog}"
  COMMENT "The package's changelog"
  VERBATIM)
add_custom_target(zenitharo_changelog ALL DEPENDS "${_zen_changelog}.gz")
install(FILES "${_zen_desktop}/copyright" "${_zen_changelog}.gz" DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The package is made outside the Debian archive: lintian's notes for an upload there
# (an ITP bug to close) do not apply.
install(FILES "${_zen_desktop}/lintian-overrides" DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME zenitharo)
install(FILES "${_zen_desktop}/org.zenitharo.Zenitharo.desktop"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES "${_zen_desktop}/org.zenitharo.Zenitharo.metainfo.xml"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(_zen_size 16 24 32 48 64 128 256)
  install(FILES "${_zen_desktop}/icons/${_zen_size}x${_zen_size}/zenitharo.png"
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_zen_size}x${_zen_size}/apps)
endforeach()
install(FILES "${_zen_desktop}/icons/zenitharo.svg"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# One name per program, so that bash-completion loads the file for any of them.
foreach(_zen_program zenitharo zenitharo-ephem zenitharo-db zenitharo-almanac)
  install(FILES "${_zen_desktop}/completion/zenitharo.bash"
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${_zen_program})
endforeach()

find_program(HELP2MAN help2man)
set(_zen_man_name_zenitharo "interactive astronomy program: Sun, Moon, planets and Jupiter's moons")
set(_zen_man_name_zenitharo-ephem "positions of the Sun, the Moon and the planets for scripts")
set(_zen_man_name_zenitharo-db "dump, check and index Zenitharo's database files")
set(_zen_man_name_zenitharo-almanac "rise, set, twilight, phases and other events at a place")
set(_zen_man_pages "")
foreach(_zen_program zenitharo zenitharo-ephem zenitharo-db zenitharo-almanac)
  if(NOT TARGET ${_zen_program})
    continue()
  endif()
  if(NOT HELP2MAN)
    message(WARNING "help2man not found: the manual pages are not made (Debian package help2man)")
    break()
  endif()
  set(_zen_page "${CMAKE_BINARY_DIR}/man/${_zen_program}.1")
  set(_zen_include "${_zen_desktop}/man/${_zen_program}.h2m")
  set(_zen_include_depends "${_zen_include}")
  if(_zen_program STREQUAL zenitharo)
    # The KEYS section comes from the keys list, which the views' tests check.
    set(_zen_include "${CMAKE_BINARY_DIR}/man/zenitharo.h2m")
    list(APPEND _zen_include_depends "${_zen_desktop}/keys.txt" "${_zen_desktop}/man_keys.cmake")
    add_custom_command(
      OUTPUT "${_zen_include}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/man"
      COMMAND ${CMAKE_COMMAND} "-DKEYS=${_zen_desktop}/keys.txt"
              "-DH2M=${_zen_desktop}/man/zenitharo.h2m" "-DOUTPUT=${_zen_include}"
              -P "${_zen_desktop}/man_keys.cmake"
      DEPENDS ${_zen_include_depends}
      COMMENT "Keys of the manual page of zenitharo"
      VERBATIM)
    set(_zen_include_depends "${_zen_include}")
  endif()
  add_custom_command(
    OUTPUT "${_zen_page}.gz"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/man"
    COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8
            ${HELP2MAN} --no-info --no-discard-stderr --section=1
            --version-string=${PROJECT_VERSION}
            "--name=${_zen_man_name_${_zen_program}}"
            "--include=${_zen_include}"
            --output=${_zen_page} $<TARGET_FILE:${_zen_program}>
    COMMAND gzip -9nf "${_zen_page}"
    DEPENDS ${_zen_program} ${_zen_include_depends}
    COMMENT "Manual page of ${_zen_program}"
    VERBATIM)
  list(APPEND _zen_man_pages "${_zen_page}.gz")
endforeach()
if(_zen_man_pages)
  add_custom_target(zenitharo_man_pages ALL DEPENDS ${_zen_man_pages})
  install(FILES ${_zen_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
