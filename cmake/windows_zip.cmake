# The Windows release: zorvane-<version>-windows-x86_64.zip in the build
# directory, made with the build, holding zorvane.exe, README.md and the
# manual page rendered for Windows readers, as text (zorvane.txt, CR LF line
# ends) and as HTML (zorvane.html). Included from the top-level
# CMakeLists.txt when building for Windows, after the zorvane target.
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH ZORVANE_ZIP_ROOT)
set(ZORVANE_ZIP_NAME zorvane-${PROJECT_VERSION}-windows-x86_64)
set(ZORVANE_ZIP ${CMAKE_BINARY_DIR}/${ZORVANE_ZIP_NAME}.zip)
set(ZORVANE_ZIP_STAGE ${CMAKE_BINARY_DIR}/zip-stage)
set(ZORVANE_ZIP_MAN ${ZORVANE_ZIP_ROOT}/man/zorvane.1)
# groff's html device comes with Debian's groff (groff-base has only the
# terminal ones); col with bsdextrautils.
find_program(ZORVANE_GROFF groff REQUIRED)
find_program(ZORVANE_COL col REQUIRED)

add_custom_command(
  OUTPUT ${ZORVANE_ZIP_STAGE}/zorvane.txt
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZORVANE_ZIP_STAGE}
  COMMAND sh -c "'${ZORVANE_GROFF}' -man -Tutf8 -P-c -Wall '${ZORVANE_ZIP_MAN}' | '${ZORVANE_COL}' -bx | sed 's/$/\\r/' > '${ZORVANE_ZIP_STAGE}/zorvane.txt'"
  DEPENDS ${ZORVANE_ZIP_MAN}
  VERBATIM)
# The html device writes the time of the run in a comment: left out, so
# that the same page gives the same bytes.
add_custom_command(
  OUTPUT ${ZORVANE_ZIP_STAGE}/zorvane.html
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZORVANE_ZIP_STAGE}
  COMMAND sh -c "'${ZORVANE_GROFF}' -man -Thtml -Wall '${ZORVANE_ZIP_MAN}' | grep -v '^<!-- CreationDate: ' > '${ZORVANE_ZIP_STAGE}/zorvane.html'"
  DEPENDS ${ZORVANE_ZIP_MAN}
  VERBATIM)
add_custom_command(
  OUTPUT ${ZORVANE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:zorvane> ${ZORVANE_ZIP_STAGE}/zorvane.exe
  COMMAND ${CMAKE_COMMAND} -E copy ${ZORVANE_ZIP_ROOT}/README.md ${ZORVANE_ZIP_STAGE}/README.md
  COMMAND ${CMAKE_COMMAND} -E rm -f ${ZORVANE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${ZORVANE_ZIP} --format=zip zorvane.exe README.md zorvane.txt zorvane.html
  WORKING_DIRECTORY ${ZORVANE_ZIP_STAGE}
  DEPENDS zorvane ${ZORVANE_ZIP_ROOT}/README.md ${ZORVANE_ZIP_STAGE}/zorvane.txt ${ZORVANE_ZIP_STAGE}/zorvane.html
  VERBATIM)
add_custom_target(windows_zip ALL DEPENDS ${ZORVANE_ZIP})

# The zip holds exactly those files, the program as built and the pages as rendered.
if(BUILD_TESTING)
  add_test(NAME windows_zip
    COMMAND ${ZORVANE_ZIP_ROOT}/tests/windows_zip_test.sh ${ZORVANE_ZIP} $<TARGET_FILE:zorvane> ${ZORVANE_ZIP_ROOT})
endif()
