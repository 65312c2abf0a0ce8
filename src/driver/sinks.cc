#include "driver/sinks.h"

#include "report/text_report.h"

namespace zorvane {
namespace {

TextReportOptions text_report_options(const Options& o, const ConfigRecord& config, const std::string& prog) {
  TextReportOptions t;
  t.look.count = o.count;
  t.look.bottom = o.bottom;
  t.look.sysname = config.sysname.str();
  t.color_screen = o.color_screen;
  t.color_file = o.color_file;
  t.printer = o.printer;
  t.out_file_name = o.out_file_name;
  t.per_report_files = o.per_report_files;
  t.ext = o.ext;
  t.prog_name = prog;
  return t;
}

}  // namespace

std::vector<std::unique_ptr<ReportSink>> make_sinks(const SinkContext& c) {
  std::vector<std::unique_ptr<ReportSink>> sinks;
  // The bulletins first: the screen shows each report before any other output takes it.
  sinks.push_back(std::make_unique<TextReport>(text_report_options(c.options, c.config, c.prog_name),
                                               c.board_files, c.listings, c.publisher));
  return sinks;
}

}  // namespace zorvane
