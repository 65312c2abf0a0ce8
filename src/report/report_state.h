// The report layer's part of the run state: what the options chose about
// reports and their destinations, and the open report file and printer.
// The run sequence owns the one instance (it is part of RUN); the report
// functions are handed it.
#ifndef ZORVANE_REPORT_REPORT_STATE_H_
#define ZORVANE_REPORT_REPORT_STATE_H_

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "base/config_record.h"
#include "dos/dos_file.h"
#include "dos/path_resolver.h"
#include "dos/printer.h"

namespace zorvane {

// OUTDEV bits: destinations besides the screen, which is always written.
inline constexpr uint8_t kPrinter = 1;
inline constexpr uint8_t kFile = 2;

struct ReportState {
  uint8_t count = 10;         // entries a ranking table keeps and a report lists (-nnn, 1 to 100)
  uint8_t outdev = 0;         // kPrinter and kFile bits: -p, -f, and each -e= report while it is written
  bool color_screen = false;  // -cs: screen lines keep their colour codes
  bool color_file = false;    // -cf: report file lines keep their colour codes
  bool bottom = false;        // -b: an area's description goes below its report
  bool ind_flag = false;      // -e=: every report goes to a file of its own, NAME.IND_EXT
  std::string ind_ext;        // -e=: the extension of those files (read only while ind_flag)
  std::string prog_name;      // the program's own name: banner, usage text, report titles
  ConfigRecord config;         // the board's configuration record; reports name its SYSNAME
  // The listings of the directories report files and successors are made
  // in, each taken once a run, for the lookups of those names in another
  // case. Before out_file, which tells them of its temporary as it goes.
  DirListings dir_listings;
  DosFile out_file;           // the report file: -f='s for the run, or the -e= file being written
  Printer lst;                // the printer, reached at its first byte (-p)
  // Each -e= report file written so far, keyed as the host's file system
  // tells paths apart (host_path_key): its host path as first written and
  // the report it holds, so that two reports meeting in one file are named.
  std::map<std::string, std::pair<std::string, std::string>> report_files;
  // The host files (device, inode) of the board read so far: CONFIG.BBS,
  // FILE*.DEF, .DIR and .DLS files. None of them is ever a report file.
  std::set<std::pair<uint64_t, uint64_t>> board_files;
};

}  // namespace zorvane

#endif  // ZORVANE_REPORT_REPORT_STATE_H_
