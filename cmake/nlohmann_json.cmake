# nlohmann/json, header-only, from Debian's nlohmann-json3-dev: it writes
# the values of the JSON document (report/json_report.cc). The target
# zorvane_nlohmann_json gives its headers to whatever links it. Cross
# compiled, the MinGW build finds none of this machine's headers; it is given
# the nlohmann folder alone, through a directory of the build tree that holds
# nothing but a link to it, so that no other Linux header can be reached.
if(NOT TARGET zorvane_nlohmann_json)
  find_path(ZORVANE_NLOHMANN_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH)
  if(NOT ZORVANE_NLOHMANN_JSON_INCLUDE)
    message(FATAL_ERROR "nlohmann/json.hpp not found: install Debian's nlohmann-json3-dev (scripts/setup.sh)")
  endif()
  set(ZORVANE_NLOHMANN_JSON_DIR ${CMAKE_BINARY_DIR}/nlohmann-json)
  file(MAKE_DIRECTORY ${ZORVANE_NLOHMANN_JSON_DIR})
  file(CREATE_LINK ${ZORVANE_NLOHMANN_JSON_INCLUDE}/nlohmann ${ZORVANE_NLOHMANN_JSON_DIR}/nlohmann SYMBOLIC)
  add_library(zorvane_nlohmann_json INTERFACE)
  target_include_directories(zorvane_nlohmann_json SYSTEM INTERFACE ${ZORVANE_NLOHMANN_JSON_DIR})
endif()
