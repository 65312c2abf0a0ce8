// The reports as one web page (--html=FILE): a self-contained HTML5 page in
// UTF-8 with a table and a bar chart of the downloads for each report, no
// script and nothing fetched. It is written as the run goes, under a
// temporary name, and handed to the publisher when the run ends, so that a
// run that fails leaves yesterday's page.
#ifndef ZORVANE_REPORT_HTML_REPORT_H_
#define ZORVANE_REPORT_HTML_REPORT_H_

#include <string>

#include "base/board_files.h"
#include "base/sites.h"
#include "dos/dos_file.h"
#include "dos/path_resolver.h"
#include "dos/publisher.h"
#include "os/host.h"
#include "report/report_layout.h"
#include "report/report_files.h"
#include "report/sink.h"

namespace zorvane {

struct HtmlReportOptions {
  ReportLook look;
  std::string file;  // --html='s host path, relative to the current directory
  std::string prog_name;
};

// A text of the board as text of the page: its colour codes removed as
// strip_color removes them, its CP437 bytes as UTF-8 with each control byte
// (0x00-0x1F, 0x7F) as U+FFFD, and & < > " ' escaped, so that nothing the
// board holds becomes markup.
std::string html_text(const std::string& board_text);

// One report as the page shows it: a <section> with the table (caption,
// headings, a row per ranked file), the bar chart of the downloads and the
// report's totals. `today` is the date its title ends with (MM-DD-YY).
std::string html_section(const ReportLook& look, const AreaResult& result, const std::string& today);

// The page up to its first report, and from its last one on; `made` is the
// local time of the run.
std::string html_page_head(const ReportLook& look, const std::string& prog_name);
std::string html_page_end(const HostDateTime& made, const std::string& prog_name, bool any_report);

class HtmlReport final : public ReportSink {
 public:
  // As for TextReport: `board_files` are never written over, `listings` are
  // the run's, and `publisher` puts the finished page in place.
  HtmlReport(HtmlReportOptions options, BoardFiles& board_files, DirListings& listings,
             Publisher& publisher);

  // Reads the time of the run and creates the page, with its head. A page
  // that would be one of the board's files is refused with a warning, and
  // the run goes on without it.
  void begin_run() override;
  void area(const AreaResult& result) override { report(result); }
  void global(const AreaResult& result) override { report(result); }
  // The page's end, a check that it is still none of the board's files, and
  // its hand-over to the publisher.
  void finish() override;

 private:
  void report(const AreaResult& result);
  void write(const std::string& html, Site site);
  std::string conflict() const { return own_file_conflict(board_files_, file_, "web page"); }

  HtmlReportOptions options_;
  BoardFiles& board_files_;
  DirListings& listings_;
  Publisher& publisher_;
  DosFile file_;
  bool writing_ = false;  // the page was created and is not refused
  bool any_report_ = false;
  HostDateTime made_;
};

}  // namespace zorvane

#endif  // ZORVANE_REPORT_HTML_REPORT_H_
