// Every report as a file of its own for an ANSI terminal (--ansi=EXT):
// NAME.EXT in the current directory, holding the lines of that report's -e=
// file with the board's colour codes as SGR sequences. Nothing reaches the
// screen or the printer.
#ifndef ZORVANE_REPORT_ANSI_REPORT_H_
#define ZORVANE_REPORT_ANSI_REPORT_H_

#include <map>
#include <string>
#include <utility>

#include "base/board_files.h"
#include "dos/dos_file.h"
#include "dos/path_resolver.h"
#include "dos/publisher.h"
#include "report/report_layout.h"
#include "report/report_files.h"
#include "report/sink.h"

namespace zorvane {

struct AnsiReportOptions {
  ReportLook look;
  std::string ext;  // --ansi='s extension
  std::string prog_name;
  bool history = false;  // -s: an area's history is kept up to date without its file
};

// What every file ends with, so that the terminal is left in its plain colours.
inline constexpr const char* kAnsiReset = "\x1b[0m";

// One report line for the terminal: each code of the table (\RD \IV \WH \LC
// \YE \BL \NO) as its SGR sequence, any other code removed as strip_color
// removes it, and every other control byte (0x00-0x1F, 0x7F) as '?', so that
// the board's texts put no sequence of their own on the terminal. Bytes
// 0x80-0xFF, CP437's, are kept.
std::string ansi_line(const std::string& x);

class AnsiReport final : public ReportSink {
 public:
  // As for TextReport: `board_files` are never written over, `listings` are
  // the run's, and `publisher` puts each finished file in place.
  AnsiReport(AnsiReportOptions options, BoardFiles& board_files, DirListings& listings, Publisher& publisher);

  void area(const AreaResult& result) override { report(result); }
  void global(const AreaResult& result) override { report(result); }

 private:
  void report(const AreaResult& result);
  // Creates the file of a report; false when it gets none.
  bool open_file(const std::string& name);
  // The last sequence, a check that the file is still none of the board's
  // files, and its hand-over to the publisher.
  void finish_file();
  std::string conflict(const DosFile& f) const { return own_file_conflict(board_files_, f, "ANSI report file"); }

  AnsiReportOptions options_;
  BoardFiles& board_files_;
  DirListings& listings_;
  Publisher& publisher_;
  DosFile file_;  // the file being written
  PerReportFiles files_;
};

}  // namespace zorvane

#endif  // ZORVANE_REPORT_ANSI_REPORT_H_
