/*
 * Builds the list of report writers for one run from its options and the board's configuration.
 * make_sinks puts the text report first, then adds the ANSI, JSON and HTML reports that were asked
 * for. Helpers fill each writer's own options, while the board files, directory listings and
 * publisher come from the one context. The run sequence calls the sinks in list order at every
 * stage, so a sink's position here decides when its output comes.
 */
#include "driver/sinks.h"

#include "report/ansi_report.h"
#include "report/html_report.h"
#include "report/json_report.h"
#include "report/text_report.h"

namespace zorvane {
namespace {

// What every report of the run shares, in each sink that writes reports.
ReportLook report_look(const Options& o, const ConfigRecord& config) {
  ReportLook look;
  look.count = o.count;
  look.bottom = o.bottom;
  look.totals = o.totals;
  look.sysname = config.sysname.str();
  return look;
}

TextReportOptions text_report_options(const Options& o, const ConfigRecord& config, const std::string& prog) {
  TextReportOptions t;
  t.look = report_look(o, config);
  t.color_screen = o.color_screen;
  t.color_file = o.color_file;
  t.printer = o.printer;
  t.out_file_name = o.out_file_name;
  t.per_report_files = o.per_report_files;
  t.ext = o.ext;
  // History is the reverse of all-time: -s clears all_time and so sets this.
  t.history = !o.all_time;
  t.prog_name = prog;
  return t;
}

AnsiReportOptions ansi_report_options(const SinkContext& c) {
  // The values are matched by position, so their order must follow AnsiReportOptions.
  return AnsiReportOptions{report_look(c.options, c.config), c.options.ansi_ext, c.prog_name, !c.options.all_time};
}

JsonReportOptions json_report_options(const SinkContext& c) {
  // all_time goes in as it is here, not reversed as for the text and ANSI reports.
  return JsonReportOptions{c.options.json_file, c.config.sysname.str(), c.options.all_time, c.options.count,
                           c.prog_name};
}

HtmlReportOptions html_report_options(const SinkContext& c) {
  return HtmlReportOptions{report_look(c.options, c.config), c.options.html_file, c.prog_name};
}

}  // namespace

std::vector<std::unique_ptr<ReportSink>> make_sinks(const SinkContext& c) {
  std::vector<std::unique_ptr<ReportSink>> sinks;
  // The bulletins first: the screen shows each report before any other output takes it.
  sinks.push_back(std::make_unique<TextReport>(text_report_options(c.options, c.config, c.prog_name),
                                               c.board_files, c.listings, c.publisher));
  if (!c.options.ansi_ext.empty()) {
    sinks.push_back(std::make_unique<AnsiReport>(ansi_report_options(c), c.board_files, c.listings, c.publisher));
  }
  // The parse refuses "--json=" without a value, so an empty name means that the option was not
  // given.
  if (!c.options.json_file.empty()) {
    sinks.push_back(std::make_unique<JsonReport>(json_report_options(c), c.board_files, c.listings, c.publisher));
  }
  if (!c.options.html_file.empty()) {
    sinks.push_back(std::make_unique<HtmlReport>(html_report_options(c), c.board_files, c.listings, c.publisher));
  }
  return sinks;
}

}  // namespace zorvane
