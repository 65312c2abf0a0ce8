// The scan of one file area: its directory file ranked into the global and
// the area's table, all-time or since the previous history-mode run.
#ifndef ZORVANE_STATS_AREA_SCAN_H_
#define ZORVANE_STATS_AREA_SCAN_H_

#include <string>

namespace zorvane {

void DO_DIR(std::string PATH, const std::string& NAME, const std::string& DESC);

}  // namespace zorvane

#endif  // ZORVANE_STATS_AREA_SCAN_H_
