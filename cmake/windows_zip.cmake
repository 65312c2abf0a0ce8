# The Windows release: zorvane-<version>-windows-x86_64.zip in the build
# directory, made with the build, holding a short read-me for Windows
# (README-WINDOWS.txt), zorvane.exe, the Windows manual as text (zorvane.txt,
# ASCII) and as HTML (zorvane.html), README.md and the JSON Schema of the
# --json= document. The text files have CR LF line ends, for Notepad.
# Included from the top-level CMakeLists.txt when building for Windows, after
# the zorvane target.
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH ZORVANE_ZIP_ROOT)
set(ZORVANE_ZIP_NAME zorvane-${PROJECT_VERSION}-windows-x86_64)
set(ZORVANE_ZIP ${CMAKE_BINARY_DIR}/${ZORVANE_ZIP_NAME}.zip)
set(ZORVANE_ZIP_STAGE ${CMAKE_BINARY_DIR}/zip-stage)
set(ZORVANE_ZIP_MAN ${CMAKE_BINARY_DIR}/zorvane-windows.1)
set(ZORVANE_ZIP_SCHEMA zorvane-report.schema.json)
# In the order the zip lists them: the read-me first.
set(ZORVANE_ZIP_FILES README-WINDOWS.txt zorvane.exe zorvane.txt zorvane.html README.md ${ZORVANE_ZIP_SCHEMA})
# groff's html device comes with Debian's groff (groff-base has only the
# terminal ones); col with bsdextrautils.
find_program(ZORVANE_GROFF groff REQUIRED)
find_program(ZORVANE_COL col REQUIRED)

# The Windows manual's page, its location codes from the program's table.
add_custom_command(
  OUTPUT ${ZORVANE_ZIP_MAN}
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${ZORVANE_ZIP_ROOT}/man/zorvane-windows.1.in
    -DSITES_H=${ZORVANE_ZIP_ROOT}/src/base/sites.h -DSITES_CC=${ZORVANE_ZIP_ROOT}/src/base/sites.cc
    -DOUTPUT=${ZORVANE_ZIP_MAN} -P ${ZORVANE_ZIP_ROOT}/cmake/windows_manual.cmake
  DEPENDS ${ZORVANE_ZIP_ROOT}/man/zorvane-windows.1.in ${ZORVANE_ZIP_ROOT}/src/base/sites.h
    ${ZORVANE_ZIP_ROOT}/src/base/sites.cc ${ZORVANE_ZIP_ROOT}/cmake/windows_manual.cmake
  VERBATIM)
# Text in ASCII: no overstrikes, escapes or Unicode hyphens left.
add_custom_command(
  OUTPUT ${ZORVANE_ZIP_STAGE}/zorvane.txt
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZORVANE_ZIP_STAGE}
  COMMAND sh -c "'${ZORVANE_GROFF}' -man -Tascii -P-c -Wall '${ZORVANE_ZIP_MAN}' | '${ZORVANE_COL}' -bx | sed 's/$/\\r/' > '${ZORVANE_ZIP_STAGE}/zorvane.txt'"
  DEPENDS ${ZORVANE_ZIP_MAN} ${CMAKE_CURRENT_LIST_FILE}
  VERBATIM)
# The html device writes the time of the run in a comment: left out, so
# that the same page gives the same bytes.
add_custom_command(
  OUTPUT ${ZORVANE_ZIP_STAGE}/zorvane.html
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZORVANE_ZIP_STAGE}
  COMMAND sh -c "'${ZORVANE_GROFF}' -man -Thtml -Wall '${ZORVANE_ZIP_MAN}' | grep -v '^<!-- CreationDate: ' > '${ZORVANE_ZIP_STAGE}/zorvane.html'"
  DEPENDS ${ZORVANE_ZIP_MAN} ${CMAKE_CURRENT_LIST_FILE}
  VERBATIM)
# The read-mes with CR LF line ends.
foreach(text README-WINDOWS.txt README.md)
  if(text STREQUAL README.md)
    set(source ${ZORVANE_ZIP_ROOT}/README.md)
  else()
    set(source ${ZORVANE_ZIP_ROOT}/packaging/windows/${text})
  endif()
  add_custom_command(
    OUTPUT ${ZORVANE_ZIP_STAGE}/${text}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZORVANE_ZIP_STAGE}
    COMMAND sh -c "sed 's/\\r$//; s/$/\\r/' '${source}' > '${ZORVANE_ZIP_STAGE}/${text}'"
    DEPENDS ${source} ${CMAKE_CURRENT_LIST_FILE}
    VERBATIM)
endforeach()
add_custom_command(
  OUTPUT ${ZORVANE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:zorvane> ${ZORVANE_ZIP_STAGE}/zorvane.exe
  COMMAND ${CMAKE_COMMAND} -E copy ${ZORVANE_ZIP_ROOT}/share/${ZORVANE_ZIP_SCHEMA} ${ZORVANE_ZIP_STAGE}/${ZORVANE_ZIP_SCHEMA}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${ZORVANE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${ZORVANE_ZIP} --format=zip ${ZORVANE_ZIP_FILES}
  WORKING_DIRECTORY ${ZORVANE_ZIP_STAGE}
  DEPENDS zorvane ${CMAKE_CURRENT_LIST_FILE} ${ZORVANE_ZIP_ROOT}/share/${ZORVANE_ZIP_SCHEMA} ${ZORVANE_ZIP_STAGE}/zorvane.txt
    ${ZORVANE_ZIP_STAGE}/zorvane.html ${ZORVANE_ZIP_STAGE}/README.md ${ZORVANE_ZIP_STAGE}/README-WINDOWS.txt
  VERBATIM)
add_custom_target(windows_zip ALL DEPENDS ${ZORVANE_ZIP})

# The zip holds exactly those files: the program as built, the texts as
# made from their sources, the manual whole and in Windows' terms.
if(BUILD_TESTING)
  add_test(NAME windows_zip
    COMMAND ${ZORVANE_ZIP_ROOT}/tests/windows_zip_test.sh ${ZORVANE_ZIP} $<TARGET_FILE:zorvane> ${ZORVANE_ZIP_ROOT}
      ${ZORVANE_ZIP_MAN})
endif()
