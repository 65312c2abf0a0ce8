// The run's reports as one JSON document (--json=FILE, a host path): the
// board, when and how the run counted, then each report the run makes, in
// order, with its period, totals and entries. The document is written as
// the reports come, whole under a temporary name, and handed to the
// publisher when the run ends; share/zorvane-report.schema.json describes it.
#ifndef ZORVANE_REPORT_JSON_REPORT_H_
#define ZORVANE_REPORT_JSON_REPORT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/area_result.h"
#include "base/board_files.h"
#include "base/records.h"
#include "dos/dos_file.h"
#include "dos/path_resolver.h"
#include "dos/publisher.h"
#include "os/host.h"
#include "report/report_files.h"
#include "report/sink.h"

namespace zorvane {

struct JsonReportOptions {
  std::string file;        // --json=: the document's host path
  std::string board;       // the board's name (CONFIG.BBS), as stored
  bool all_time = true;    // false in history mode (-s)
  uint8_t count = 10;      // -nnn
  std::string prog_name;
};

// The board's bytes (CP437) as a JSON string, quotes included: bytes
// 0x80-0xFF as CP437 maps them, and each control byte (0x00-0x1F, 0x7F) as
// \u00XX. For paths.
std::string json_string(std::string_view cp437);
// A name or description: the same, with its colour codes removed first, as
// strip_color removes them.
std::string json_text(std::string_view cp437);
// "YYYY-MM-DD".
std::string iso_date(int year, int month, int day);
// "YYYY-MM-DDTHH:MM:SS+HH:MM".
std::string iso_date_time(const HostDateTime& t);
// A stored date (the year counted from 1900) as a calendar date, when it is one.
std::optional<CalendarDate> calendar_date(DateRec date);

class JsonReport final : public ReportSink {
 public:
  // As for TextReport: `board_files` are never written over, `listings` are
  // the run's, and `publisher` puts the finished document in place.
  JsonReport(JsonReportOptions options, BoardFiles& board_files, DirListings& listings, Publisher& publisher);

  // Creates the document and writes what comes ahead of the reports.
  void begin_run() override;
  void area(const AreaResult& result) override { report(result, false); }
  void global(const AreaResult& result) override { report(result, true); }
  // Closes the document and hands it to the publisher.
  void finish() override;

 private:
  void report(const AreaResult& result, bool is_global);
  void write(const std::string& text);
  std::string conflict() const { return own_file_conflict(board_files_, file_, "JSON document"); }

  JsonReportOptions options_;
  BoardFiles& board_files_;
  DirListings& listings_;
  Publisher& publisher_;
  DosFile file_;
  bool writing_ = false;   // false when the document was refused
  bool any_report_ = false;
};

}  // namespace zorvane

#endif  // ZORVANE_REPORT_JSON_REPORT_H_
