// The board's area definition files (FILE*.DEF) in one system directory,
// read line by line; every line with a ";" names an area to scan.
#ifndef ZORVANE_DISCOVERY_DEFINITIONS_H_
#define ZORVANE_DISCOVERY_DEFINITIONS_H_

#include <string>

#include "stats/scan_state.h"

namespace zorvane {

// Reads every definition file of directory PATH; returns how many it found.
unsigned DO_DEFS(ScanState& S, std::string PATH);
// Reads one definition file and scans each of its areas.
void DO_DEF(ScanState& S, const std::string& DEF_NAME);

}  // namespace zorvane

#endif  // ZORVANE_DISCOVERY_DEFINITIONS_H_
