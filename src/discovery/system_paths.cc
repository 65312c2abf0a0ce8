#include "discovery/system_paths.h"

#include "base/text_helpers.h"

namespace zorvane {

void ADD_PATH(PATH_LIST_TYPE& PATHS, const std::string& NAME) {
  if (PATHS.NUM == K_PATH_MAX) return;
  std::string N = FIX_PATH(TOUPPER(NAME));
  for (uint8_t I = 1; I <= PATHS.NUM; ++I) {
    if (PATHS.NAMES[I - 1] == N) return;
  }
  ++PATHS.NUM;
  PATHS.NAMES[PATHS.NUM - 1] = N;
}

}  // namespace zorvane
