# The Windows manual's page source: man/zorvane-windows.1.in with the list
# of location codes put in from the program's own table (src/base/sites.h
# for the codes, src/base/sites.cc for their order and words), so that the
# list the zip's manual shows is always the program's, whole.
#   cmake -DSOURCE=... -DSITES_H=... -DSITES_CC=... -DOUTPUT=... -P windows_manual.cmake
foreach(var SOURCE SITES_H SITES_CC OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "windows_manual.cmake: ${var} is not given")
  endif()
endforeach()

file(READ ${SITES_H} header)
string(REGEX MATCHALL "k[A-Za-z0-9]+ = 0x[0-9A-Fa-f]+'[0-9A-Fa-f]+" codes "${header}")
foreach(code IN LISTS codes)
  string(REGEX MATCH "^(k[A-Za-z0-9]+) = 0x([0-9A-Fa-f]+)'([0-9A-Fa-f]+)$" _ "${code}")
  string(TOUPPER "${CMAKE_MATCH_2}:${CMAKE_MATCH_3}" shown)
  set(code_of_${CMAKE_MATCH_1} "${shown}")
endforeach()

# The table's texts may hold what CMake lists split at: kept aside first.
file(READ ${SITES_CC} table)
string(REPLACE ";" "<semicolon>" table "${table}")
string(REGEX MATCHALL "{Site::k[A-Za-z0-9]+, \"[^\"]*\"}" rows "${table}")
string(REGEX MATCHALL "{Site::" all_rows "${table}")
list(LENGTH rows row_count)
list(LENGTH all_rows all_count)
if(row_count EQUAL 0 OR NOT row_count EQUAL all_count)
  message(FATAL_ERROR "windows_manual.cmake: ${row_count} of the ${all_count} rows of ${SITES_CC} read")
endif()

set(list_text "")
foreach(row IN LISTS rows)
  string(REGEX MATCH "^{Site::(k[A-Za-z0-9]+), \"([^\"]*)\"}$" _ "${row}")
  set(name ${CMAKE_MATCH_1})
  set(what "${CMAKE_MATCH_2}")
  if(NOT DEFINED code_of_${name})
    message(FATAL_ERROR "windows_manual.cmake: no code for Site::${name} in ${SITES_H}")
  endif()
  string(REPLACE "<semicolon>" ";" what "${what}")
  # As roff writes them: backslashes and minus signs escaped.
  string(REPLACE "\\" "\\e" what "${what}")
  string(REPLACE "-" "\\-" what "${what}")
  if(NOT list_text STREQUAL "")
    string(APPEND list_text ".TQ\n")
  endif()
  string(APPEND list_text ".B ${code_of_${name}}\n${what}\n")
endforeach()
string(REGEX REPLACE "\n$" "" list_text "${list_text}")

file(READ ${SOURCE} page)
string(FIND "${page}" "@ZORVANE_LOCATION_CODES@\n" at)
if(at LESS 0)
  message(FATAL_ERROR "windows_manual.cmake: no line @ZORVANE_LOCATION_CODES@ in ${SOURCE}")
endif()
string(REPLACE "@ZORVANE_LOCATION_CODES@\n" "${list_text}\n" page "${page}")
file(WRITE ${OUTPUT} "${page}")
