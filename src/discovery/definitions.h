// The board's area definition files (FILE*.DEF) in one system directory,
// read line by line; every line with a ";" names an area, which is handed
// to the caller while the file is open (as the board reads its areas).
#ifndef ZORVANE_DISCOVERY_DEFINITIONS_H_
#define ZORVANE_DISCOVERY_DEFINITIONS_H_

#include <functional>
#include <string>

#include "base/area_result.h"
#include "base/board_files.h"

namespace zorvane {

using AreaVisitor = std::function<void(const AreaDef&)>;

// Reads every definition file of directory `path` (a DOS name), each added
// to `board_files`; returns how many it found.
unsigned read_definitions(std::string path, BoardFiles& board_files, const AreaVisitor& visit);
// Reads one definition file and hands over each of its areas.
void read_definition_file(const std::string& def_name, BoardFiles& board_files, const AreaVisitor& visit);
// The area a definition line names; false for a line without ";".
bool parse_definition_line(const std::string& line, AreaDef* area);

}  // namespace zorvane

#endif  // ZORVANE_DISCOVERY_DEFINITIONS_H_
