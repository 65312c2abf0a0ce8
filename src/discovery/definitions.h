// The board's area definition files (FILE*.DEF) in one system directory,
// read line by line; every line with a ";" names an area to scan.
#ifndef ZORVANE_DISCOVERY_DEFINITIONS_H_
#define ZORVANE_DISCOVERY_DEFINITIONS_H_

#include <string>

namespace zorvane {

// Reads every definition file of directory PATH.
void DO_DEFS(std::string PATH);
// Reads one definition file and scans each of its areas.
void DO_DEF(const std::string& DEF_NAME);

}  // namespace zorvane

#endif  // ZORVANE_DISCOVERY_DEFINITIONS_H_
