/*
 * Normalises a path before comparing it, so "c:\bbs\" matches a stored "C:\BBS\"; a full list
 * stays unchanged.
 */
#include "discovery/system_paths.h"

#include "base/text_helpers.h"

namespace zorvane {

void add_path(PathList& paths, const std::string& name) {
  if (paths.num == kPathMax) return;
  std::string n = fix_path(to_upper(name));
  for (uint8_t i = 1; i <= paths.num; ++i) {
    if (paths.names[i - 1] == n) return;
  }
  ++paths.num;
  paths.names[paths.num - 1] = n;
}

}  // namespace zorvane
