// The scan of one file area: its directory file ranked into the global and
// the area's table, all-time or since the previous history-mode run, the
// history file rewritten, and the area's report written.
#ifndef ZORVANE_STATS_AREA_SCAN_H_
#define ZORVANE_STATS_AREA_SCAN_H_

#include <string>

#include "stats/scan_state.h"

namespace zorvane {

// PATH is the area's directory (a DOS name), NAME its name, DESC its
// description, as the definition file gives them.
void do_dir(ScanState& s, std::string path, const std::string& name, const std::string& desc);

}  // namespace zorvane

#endif  // ZORVANE_STATS_AREA_SCAN_H_
