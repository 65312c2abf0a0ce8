#include "discovery/definitions.h"

#include "base/run_end.h"
#include "base/text_helpers.h"
#include "discovery/direct/direct.h"
#include "dos/dos_file.h"
#include "dos/text_file.h"
#include "stats/area_scan.h"

namespace zorvane {

unsigned do_defs(ScanState& s, std::string path) {
  if (!path.empty() && path.back() != '\\') path = cut_to_255(path + "\\");
  // Attribute 0: plain files only, read-only ones included; no hidden or
  // system file and no directory. Unsorted: the search's own order.
  SearchNodePtr list = get_dir(cut_to_255(path + "FILE*.DEF"), 0, kUnsorted);
  unsigned found = 0;
  try {
    for (SearchNodePtr node = list; node != nullptr; node = node->next) {
      do_def(s, cut_to_255(path + node->name));
      ++found;
    }
  } catch (...) {
    lose_dir(list);
    throw;
  }
  lose_dir(list);
  return found;
}

void do_def(ScanState& s, const std::string& def_name) {
  DosFile f;
  if (DosError e = f.open_read(def_name)) fatal(e, Site::kDefOpen, f.failure());
  s.board_files.insert(f.identity());
  for (;;) {
    bool at_end = false;
    if (DosError e = text_eof(f, &at_end)) fatal(e, Site::kDefRead, f.failure());
    if (at_end) break;
    std::string in_string;
    if (DosError e = text_read_line(f, &in_string)) fatal(e, Site::kDefRead, f.failure());

    // Positions count from 1; 0 means "no such ';'". I: the last ';', after
    // which the directory follows; K: the one before it, after which the
    // description starts; J: the first, which ends the name (at most 8
    // characters are taken).
    size_t i = in_string.rfind(';');
    if (i == std::string::npos) continue;
    i += 1;
    size_t k = i >= 2 ? in_string.rfind(';', i - 2) : std::string::npos;
    k = k == std::string::npos ? 0 : k + 1;
    size_t j = in_string.find(';') + 1;
    if (j > 9) j = 9;

    std::string name = in_string.substr(0, j - 1);
    std::string desc = in_string.substr(k, i - 1 - k);
    in_string.erase(0, i);
    do_dir(s, in_string, name, desc);
  }
  if (DosError e = f.close()) fatal(e, Site::kDefClose, f.failure());
}

}  // namespace zorvane
