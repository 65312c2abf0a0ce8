# Manual page, installed compressed as Debian does, and the Debian package
# (cpack -G DEB) of the binary, the manual page, the JSON Schema of the
# --json= document, the copyright file and the changelog. Included from the
# top-level CMakeLists.txt after the zorvane and zorvane_core targets; the
# files it installs come from man/, share/ and packaging/ beside this folder.
include(GNUInstallDirs)
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH ZORVANE_PACKAGING_ROOT)
set(ZORVANE_PACKAGE_NAME zorvane)
set(ZORVANE_PACKAGE_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${ZORVANE_PACKAGE_NAME})

# Debian compresses manual pages and changelogs with gzip -9 -n: the most
# compression, and no name or time stamp, so the same source gives the same bytes.
find_program(ZORVANE_GZIP gzip REQUIRED)
function(zorvane_gzip source output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${ZORVANE_GZIP} -9 -n -c ${source} > ${output}
    DEPENDS ${source}
    VERBATIM)
endfunction()

zorvane_gzip(${ZORVANE_PACKAGING_ROOT}/man/zorvane.1 ${CMAKE_CURRENT_BINARY_DIR}/zorvane.1.gz)
add_custom_target(zorvane_manpage ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/zorvane.1.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zorvane.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The JSON Schema of the --json= document, for the programs that read it.
install(FILES ${ZORVANE_PACKAGING_ROOT}/share/zorvane-report.schema.json DESTINATION ${CMAKE_INSTALL_DATADIR}/zorvane)

# A native package (no Debian revision) keeps its changelog as changelog.gz.
zorvane_gzip(${ZORVANE_PACKAGING_ROOT}/packaging/changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_target(zorvane_changelog ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
install(FILES ${ZORVANE_PACKAGING_ROOT}/packaging/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
  DESTINATION ${ZORVANE_PACKAGE_DOCDIR})

# A stripped install (cpack, cmake --install --strip) also drops the .comment
# and .note sections, as Debian's dh_strip does; plain strip keeps them.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(
      COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:zorvane>\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()")

# The hardening Debian builds its own packages with (dpkg-buildflags with
# hardening=+all; -Wformat comes with -Wall). Not under the sanitizers, and
# fortified only where optimised, as _FORTIFY_SOURCE needs.
if(NOT ZORVANE_SANITIZE)
  foreach(target zorvane zorvane_core)
    target_compile_options(${target} PRIVATE -fstack-protector-strong
      $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>)
  endforeach()
  target_link_options(zorvane PRIVATE -Wl,-z,relro -Wl,-z,now)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${ZORVANE_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "Zorvane")
# The same address signs packaging/changelog.
set(CPACK_PACKAGE_CONTACT "Zorvane maintainers <zorvane@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "top-N download bulletins for a DOS bulletin board")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Reads a Searchlight board's CONFIG.BBS, FILE*.DEF and .DIR files and\nranks its files by downloads, over all time or since the previous run,\nglobally and per area, for the screen, a printer and bulletin files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups-client")
set(CPACK_STRIP_FILES ON)
# The directories cpack makes in its staging tree follow the umask of whoever
# runs it (700 under umask 077); this script, run on the staging tree before
# it is packed, makes them 755 as Debian wants.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/zorvane_deb_dir_modes.cmake [=[
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
    file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
      GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
]=])
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_BINARY_DIR}/zorvane_deb_dir_modes.cmake)
find_program(ZORVANE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(ZORVANE_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 12)")
endif()
include(CPack)
