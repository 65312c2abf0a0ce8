#include "discovery/definitions.h"

#include <vector>

#include "base/run_end.h"
#include "base/text_helpers.h"
#include "discovery/direct/direct.h"
#include "dos/dos_file.h"
#include "dos/text_file.h"

namespace zorvane {

unsigned read_definitions(std::string path, BoardFiles& board_files, const AreaVisitor& visit) {
  if (!path.empty() && path.back() != '\\') path = cut_to_255(path + "\\");
  // Attribute 0: plain files only, read-only ones included; no hidden or
  // system file and no directory. In the search's own order.
  const std::vector<ListedEntry> found = get_dir(cut_to_255(path + "FILE*.DEF"), 0);
  for (const ListedEntry& e : found) read_definition_file(cut_to_255(path + e.name), board_files, visit);
  return static_cast<unsigned>(found.size());
}

bool parse_definition_line(const std::string& line, AreaDef* area) {
  // Positions count from 1; 0 means "no such ';'". i: the last ';', after
  // which the directory follows; k: the one before it, after which the
  // description starts; j: the first, which ends the name (at most 8
  // characters are taken).
  size_t i = line.rfind(';');
  if (i == std::string::npos) return false;
  i += 1;
  size_t k = i >= 2 ? line.rfind(';', i - 2) : std::string::npos;
  k = k == std::string::npos ? 0 : k + 1;
  size_t j = line.find(';') + 1;
  if (j > 9) j = 9;
  area->name = line.substr(0, j - 1);
  area->description = line.substr(k, i - 1 - k);
  area->dir = line.substr(i);
  return true;
}

void read_definition_file(const std::string& def_name, BoardFiles& board_files, const AreaVisitor& visit) {
  DosFile f;
  if (DosError e = f.open_read(def_name)) fatal(e, Site::kDefOpen, f.failure());
  board_files.add(f.identity());
  AreaDef area;
  for_each_line(f, Site::kDefRead, [&](const std::string& line) {
    if (parse_definition_line(line, &area)) visit(area);
  });
  if (DosError e = f.close()) fatal(e, Site::kDefClose, f.failure());
}

}  // namespace zorvane
