// The board's bulletins as text: the screen always, the printer (-p), one
// report file for everything (-f=) or one file per report (-e=), each with
// the colour codes kept or removed as chosen for it.
#ifndef ZORVANE_REPORT_TEXT_REPORT_H_
#define ZORVANE_REPORT_TEXT_REPORT_H_

#include <map>
#include <string>
#include <utility>

#include "base/board_files.h"
#include "base/sites.h"
#include "dos/dos_file.h"
#include "dos/path_resolver.h"
#include "dos/printer.h"
#include "dos/publisher.h"
#include "report/report_files.h"
#include "report/report_layout.h"
#include "report/sink.h"

namespace zorvane {

struct TextReportOptions {
  ReportLook look;
  bool color_screen = false;  // -cs
  bool color_file = false;    // -cf
  bool printer = false;       // -p
  std::string out_file_name;  // -f=: the single report file ("" for none)
  bool per_report_files = false;  // -e=: every report to NAME.ext
  bool history = false;           // -s: an area's history is kept up to date without its file
  std::string ext;                // -e='s extension
  std::string prog_name;
};

// Why a -e= (or --ansi=) report of this name may not have its file
// NAME.EXT ("" when it may): a name with \, / or :, or "." or "..", would
// put it outside the current directory, and a DOS device's name would make
// it that device.
std::string report_file_name_problem(const std::string& name);

class TextReport final : public ReportSink {
 public:
  // `board_files` are never written over; `listings` are the run's, for
  // the report files' names; `publisher` puts each finished file in place.
  TextReport(TextReportOptions options, BoardFiles& board_files, DirListings& listings, Publisher& publisher);

  // Opens the -f= file (a failure ends the run early) and writes the banner.
  void begin_run() override;
  void area(const AreaResult& result) override;
  void global(const AreaResult& result) override;
  // The -f= file, the printer's last page and the screen's last code.
  void finish() override;

 private:
  void report(const AreaResult& result);
  // Creates the -e= file of a report; false when it gets none.
  bool open_own_file(const std::string& name);
  // The report file's last line, a check that it is still none of the
  // board's files, and its hand-over; a failure is fatal at `site`.
  void finish_file(Site site);
  // Why the file may not be written ("" when it may): see own_file_conflict.
  std::string conflict(const DosFile& f) const { return own_file_conflict(board_files_, f, "report file"); }
  Destinations destinations(bool with_file);

  TextReportOptions options_;
  BoardFiles& board_files_;
  DirListings& listings_;
  Publisher& publisher_;
  Printer printer_;  // reached at its first byte
  DosFile file_;     // the -f= file for the run, or the -e= file being written
  PerReportFiles own_files_;  // the -e= files
};

}  // namespace zorvane

#endif  // ZORVANE_REPORT_TEXT_REPORT_H_
