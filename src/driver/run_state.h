// The process-wide state of a run, owned by the run sequence: one record,
// RUN, made of the parts each layer is handed (ScanState, which holds
// ReportState) and the run sequence's own fields. Nothing else keeps state
// between calls; reset_run_state() sets the starting values (also used by
// tests between runs).
#ifndef ZORVANE_DRIVER_RUN_STATE_H_
#define ZORVANE_DRIVER_RUN_STATE_H_

#include <cstdint>
#include <string>

#include "discovery/system_paths.h"
#include "dos/path_resolver.h"
#include "stats/scan_state.h"

namespace zorvane {

struct RunState : ScanState {
  std::string config_path;    // -i=: directory of CONFIG.BBS, "" (current) or ending in "\"
  std::string out_file_name;  // -f=: the single report file
  PathList system_paths;  // the board's system directories, searched in order
  uint8_t i = 0;              // the system path being searched (1-based)
  // The folders the DOSBox configuration named by ZORVANE_DOSBOX_CONF
  // mounts, read once at the start; the resolver is handed it for the run.
  DriveTable drives;
};

extern RunState g_run;

// Sets every value to its starting value and closes what is open (unchecked).
void reset_run_state();

}  // namespace zorvane

#endif  // ZORVANE_DRIVER_RUN_STATE_H_
