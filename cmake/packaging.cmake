# Manual page, installed compressed as Debian does, and the Debian package
# (cpack -G DEB) of the binary and the manual page.
find_program(ZORVANE_GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/zorvane.1.gz
  COMMAND ${ZORVANE_GZIP} -9 -n -c ${CMAKE_CURRENT_SOURCE_DIR}/man/zorvane.1 > ${CMAKE_CURRENT_BINARY_DIR}/zorvane.1.gz
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/man/zorvane.1
  VERBATIM)
add_custom_target(zorvane_manpage ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/zorvane.1.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zorvane.1.gz DESTINATION share/man/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorvane)
set(CPACK_PACKAGE_VENDOR "Zorvane")
set(CPACK_PACKAGE_CONTACT "Zorvane maintainers <zorvane@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "top-N download bulletins for a DOS bulletin board")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Reads a Searchlight board's CONFIG.BBS, FILE*.DEF and .DIR files and\nranks its files by downloads, over all time or since the previous run,\nglobally and per area, for the screen, a printer and bulletin files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups-client")
set(CPACK_STRIP_FILES ON)
find_program(ZORVANE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(ZORVANE_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 12)")
endif()
include(CPack)
