// The board's area definition files (FILE*.DEF) in one system directory,
// read line by line; every line with a ";" names an area to scan.
#ifndef ZORVANE_DISCOVERY_DEFINITIONS_H_
#define ZORVANE_DISCOVERY_DEFINITIONS_H_

#include <string>

#include "stats/scan_state.h"

namespace zorvane {

// Reads every definition file of directory PATH; returns how many it found.
unsigned do_defs(ScanState& s, std::string path);
// Reads one definition file and scans each of its areas.
void do_def(ScanState& s, const std::string& def_name);

}  // namespace zorvane

#endif  // ZORVANE_DISCOVERY_DEFINITIONS_H_
