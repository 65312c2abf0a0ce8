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
  std::string CONFIG_PATH;    // -i=: directory of CONFIG.BBS, "" (current) or ending in "\"
  std::string OUT_FILE_NAME;  // -f=: the single report file
  PATH_LIST_TYPE SYSTEM_PATHS;  // the board's system directories, searched in order
  uint8_t I = 0;              // the system path being searched (1-based)
  // The folders the DOSBox configuration named by ZORVANE_DOSBOX_CONF
  // mounts, read once at the start; the resolver is handed it for the run.
  DriveTable DRIVES;
};

extern RunState RUN;

// Sets every value to its starting value and closes what is open (unchecked).
void reset_run_state();

}  // namespace zorvane

#endif  // ZORVANE_DRIVER_RUN_STATE_H_
