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
inline constexpr uint8_t K_PRINTER = 1;
inline constexpr uint8_t K_FILE = 2;

struct ReportState {
  uint8_t COUNT = 10;         // entries a ranking table keeps and a report lists (-nnn, 1 to 100)
  uint8_t OUTDEV = 0;         // K_PRINTER and K_FILE bits: -p, -f, and each -e= report while it is written
  bool COLOR_SCREEN = false;  // -cs: screen lines keep their colour codes
  bool COLOR_FILE = false;    // -cf: report file lines keep their colour codes
  bool BOTTOM = false;        // -b: an area's description goes below its report
  bool IND_FLAG = false;      // -e=: every report goes to a file of its own, NAME.IND_EXT
  std::string IND_EXT;        // -e=: the extension of those files (read only while IND_FLAG)
  std::string PROG_NAME;      // the program's own name: banner, usage text, report titles
  CONFIG_TYPE CONFIG;         // the board's configuration record; reports name its SYSNAME
  // The listings of the directories report files and successors are made
  // in, each taken once a run, for the lookups of those names in another
  // case. Before OUT_FILE, which tells them of its temporary as it goes.
  DirListings DIR_LISTINGS;
  DosFile OUT_FILE;           // the report file: -f='s for the run, or the -e= file being written
  Printer LST;                // the printer, reached at its first byte (-p)
  // Each -e= report file written so far, keyed as the host's file system
  // tells paths apart (host_path_key): its host path as first written and
  // the report it holds, so that two reports meeting in one file are named.
  std::map<std::string, std::pair<std::string, std::string>> REPORT_FILES;
  // The host files (device, inode) of the board read so far: CONFIG.BBS,
  // FILE*.DEF, .DIR and .DLS files. None of them is ever a report file.
  std::set<std::pair<uint64_t, uint64_t>> BOARD_FILES;
};

}  // namespace zorvane

#endif  // ZORVANE_REPORT_REPORT_STATE_H_
