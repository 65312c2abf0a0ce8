#include "report/html_report.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "base/counters.h"
#include "base/cp437.h"
#include "base/run_end.h"
#include "dos/console.h"
#include "dos/host_error.h"
#include "report/output.h"

namespace zorvane {
namespace {

// The board's colours, one class for each code of its table (\RD red, \IV
// inverse, \WH white bold, \LC light cyan, \YE yellow, \BL blue, \NO
// normal), on a black page as the board's terminal shows them. Red and blue
// are the palette's light ones, so that they stay readable on black. Under
// 40em the tables stack: each row a block, the cells labelled from their
// data-label, so that nothing is wider than a phone.
constexpr const char* kStyle = R"css(
:root { color-scheme: dark; }
* { box-sizing: border-box; }
html { background: #000; color: #aaa; }
body { margin: 0 auto; padding: 1rem; max-width: 80rem; overflow-wrap: anywhere;
  font: 15px/1.45 "DejaVu Sans Mono", "Liberation Mono", Consolas, monospace; }
.rd { color: #f55; }
.wh { color: #fff; font-weight: bold; }
.lc { color: #5ff; }
.ye { color: #ff5; }
.bl { color: #55f; }
.no { color: #aaa; font-weight: normal; }
.iv { color: #000; background: #aaa; }
.iv.wh { background: #fff; }
header h1 { font-size: 1.5rem; margin: 0 0 .25rem; }
.banner { margin: 0 0 1rem; }
.banner span { padding: 0 .4rem; }
section.report { border-top: 2px solid #55f; padding: 1rem 0; }
.report-body { display: flex; flex-wrap: wrap; gap: 1rem 2rem; align-items: flex-start; }
table { flex: 1 1 40rem; min-width: 0; border-collapse: collapse; }
caption { text-align: left; padding-bottom: .6rem; }
caption > span { display: block; }
th { text-align: left; font-weight: normal; padding: .1rem .5rem; border-bottom: 1px solid #55f; white-space: nowrap; }
td { padding: .1rem .5rem; vertical-align: top; }
th.pos, th.size, th.dls, td.pos, td.size, td.dls { text-align: right; }
td.pos, td.name, td.size, td.dls, td.date { white-space: nowrap; }
figure.chart { flex: 0 1 22rem; margin: 0; }
figure.chart svg { display: block; width: 100%; height: auto; }
figure.chart text { font: 12px "DejaVu Sans Mono", "Liberation Mono", Consolas, monospace; fill: #aaa; }
figure.chart text.count { fill: #fff; }
rect.bar.lc { fill: #5ff; }
rect.bar.wh { fill: #fff; }
figcaption { font-size: .85rem; }
footer.totals { margin-top: .6rem; font-size: .9rem; }
body > footer { border-top: 2px solid #55f; padding-top: .6rem; font-size: .9rem; }
@media (max-width: 40em) {
  body { padding: .5rem; }
  table, caption, tbody, tr, td { display: block; }
  table { flex-basis: 100%; }
  thead { position: absolute; width: 1px; height: 1px; overflow: hidden; clip-path: inset(50%); }
  tr { display: flex; flex-wrap: wrap; gap: 0 .8rem; padding: .3rem 0; border-bottom: 1px solid #55f; }
  td { padding: 0; }
  td.pos, td.size, td.dls { text-align: left; }
  td.name { white-space: normal; flex: 1 1 auto; }
  td.size::before, td.dls::before, td.date::before { content: attr(data-label) " "; color: #aaa; font-weight: normal; }
  td.about { flex: 1 1 100%; }
}
)css";

// The page's head: the security policy allows its own style and nothing
// else, so that nothing is loaded or run even if a text got through.
constexpr const char* kHead =
    "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src "
    "'unsafe-inline'\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";

// The chart's drawing: bars up to kChartWidth units long, one row of
// kChartRow units for each file, its name and count above its bar.
constexpr unsigned kChartWidth = 320;
constexpr unsigned kChartRow = 30;
constexpr unsigned kBarHeight = 10;

// Escapes text that is already UTF-8 (the program's own, or html_text's).
std::string escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// A text in one of the board's colours; `html` is already page text.
std::string painted(const char* color, const std::string& html) {
  return std::string("<span class=\"") + color + "\">" + html + "</span>";
}

// The text report's title, in its colours: "Top N Downloads for BOARD (NAME)
// as of TODAY", or "from LAST to TODAY" for a period.
std::string title_html(const ReportLook& look, const AreaResult& r, const std::string& today) {
  std::string t = painted("lc", "Top ") + painted("rd", std::to_string(look.count)) +
                  painted("lc", " Downloads for ") + painted("rd", html_text(look.sysname)) +
                  painted("lc", " (" + html_text(r.name) + ") " + (r.last_date.empty() ? "as of " : "from "));
  if (!r.last_date.empty()) t += painted("rd", escaped(r.last_date)) + painted("lc", " to ");
  return t + painted("rd", escaped(today));
}

// The text report's columns, each in the colour of its heading there.
struct Column {
  const char* heading;
  const char* color;
  const char* cls;
};
constexpr Column kColumns[] = {
    {"No.", "lc", "pos"},  {"Filename", "wh", "name"}, {"Size", "lc", "size"},
    {"D/Ls", "wh", "dls"}, {"Date", "lc", "date"},     {"Description", "wh", "about"},
};

// Entry rows alternate as the text report's lines do: odd positions white.
const char* row_color(unsigned position) { return position % 2 != 0 ? "wh" : "lc"; }

std::string cell(const Column& c, const std::string& html) {
  return std::string("<td class=\"") + c.cls + "\" data-label=\"" + c.heading + "\">" + html +
         "</td>";
}

// Thousandths as "W.TTT", the bar's length.
std::string thousandths(uint64_t v) {
  std::string frac = std::to_string(v % 1000);
  return std::to_string(v / 1000) + "." + std::string(3 - frac.size(), '0') + frac;
}

std::string chart_html(const RankingTable& table) {
  const unsigned n = table.num < kEntryMax ? table.num : kEntryMax;
  uint64_t largest = 0;
  for (unsigned i = 0; i < n; ++i) {
    const auto dls = static_cast<uint64_t>(int3_value(table.names[i].dls));
    if (dls > largest) largest = dls;
  }
  std::string out = "<figure class=\"chart\">\n";
  if (n == 0) return out + "<figcaption>No file was downloaded.</figcaption>\n</figure>\n";
  const std::string height = std::to_string(n * kChartRow);
  out += "<svg class=\"bars\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(kChartWidth) +
         "\" height=\"" + height + "\" viewBox=\"0 0 " + std::to_string(kChartWidth) + " " + height +
         "\" role=\"img\" aria-label=\"Downloads per file\">\n";
  for (unsigned i = 0; i < n; ++i) {
    const RankedEntry& e = table.names[i];
    const int32_t dls = int3_value(e.dls);
    const std::string count = std::to_string(dls);
    const std::string name = html_text(e.name.str());
    const unsigned top = i * kChartRow;
    // Proportional to the largest count, in thousandths of a unit.
    const uint64_t length = largest == 0 || dls <= 0
                                ? 0
                                : (static_cast<uint64_t>(dls) * kChartWidth * 1000 + largest / 2) / largest;
    out += "<g><title>" + name + ": " + count + "</title><text class=\"label\" x=\"0\" y=\"" +
           std::to_string(top + 12) + "\">" + name + "</text><text class=\"count\" x=\"" +
           std::to_string(kChartWidth) + "\" y=\"" + std::to_string(top + 12) +
           "\" text-anchor=\"end\">" + count + "</text><rect class=\"bar " + row_color(i + 1) +
           "\" data-count=\"" + count + "\" x=\"0\" y=\"" + std::to_string(top + 16) + "\" width=\"" +
           thousandths(length) + "\" height=\"" + std::to_string(kBarHeight) + "\"/></g>\n";
  }
  return out + "</svg>\n<figcaption>Downloads per file</figcaption>\n</figure>\n";
}

std::string two_digits(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

}  // namespace

std::string html_text(const std::string& board_text) {
  return escaped(cp437_to_utf8(strip_color(board_text),
                               [](std::string& out, uint8_t) { append_utf8(out, 0xFFFD); }));
}

std::string html_section(const ReportLook& look, const AreaResult& result, const std::string& today) {
  std::string out = "<section class=\"report\">\n<div class=\"report-body\">\n<table>\n<caption>";
  const std::string desc = result.description.empty()
                               ? ""
                               : painted("ye area", html_text(result.description));
  if (!look.bottom) out += desc;
  out += "<span class=\"title\">" + title_html(look, result, today) + "</span>";
  if (look.bottom) out += desc;
  out += "</caption>\n<thead><tr>";
  for (const Column& c : kColumns) {
    out += std::string("<th scope=\"col\" class=\"") + c.cls + " " + c.color + "\">" + c.heading +
           "</th>";
  }
  out += "</tr></thead>\n<tbody>\n";
  for (unsigned i = 1; i <= result.table.num && i <= kEntryMax; ++i) {
    const RankedEntry& e = result.table.names[i - 1];
    out += std::string("<tr class=\"") + row_color(i) + "\">" + cell(kColumns[0], std::to_string(i)) +
           cell(kColumns[1], html_text(e.name.str())) + cell(kColumns[2], kilobytes(e.len) + "K") +
           cell(kColumns[3], std::to_string(int3_value(e.dls))) +
           cell(kColumns[4], date_to_string(e.date)) + cell(kColumns[5], html_text(e.desc.str())) +
           "</tr>\n";
  }
  out += "</tbody>\n</table>\n" + chart_html(result.table) + "</div>\n";
  // The text report's totals line (--totals), whether or not it shows one.
  out += "<footer class=\"totals\">" + escaped(totals_line(result.totals)) + "</footer>\n";
  return out + "</section>\n";
}

std::string html_page_head(const ReportLook& look, const std::string& prog_name) {
  const std::string board = html_text(look.sysname);
  std::string out = kHead;
  out += "<title>Top downloads: " + board + "</title>\n<style>" + kStyle +
         "</style>\n</head>\n<body>\n";
  out += "<header>\n<h1 class=\"rd\">" + board + "</h1>\n";
  // The banner as the text's codes leave it (\RD\IV\WH): inverse, white.
  out += "<p class=\"banner\"><span class=\"iv wh\">" + html_text(banner_line(prog_name)) +
         "</span></p>\n";
  return out + "</header>\n<main>\n";
}

std::string html_page_end(const HostDateTime& made, const std::string& prog_name, bool any_report) {
  const HostDate& d = made.date;
  const int offset = made.utc_offset_minutes < 0 ? -made.utc_offset_minutes : made.utc_offset_minutes;
  const std::string zone = std::string(made.utc_offset_minutes < 0 ? "-" : "+") +
                           two_digits(offset / 60) + ":" + two_digits(offset % 60);
  const std::string day = std::to_string(d.year) + "-" + two_digits(d.month) + "-" + two_digits(d.day);
  const std::string time = two_digits(made.hour) + ":" + two_digits(made.minute) + ":" +
                           two_digits(made.second);
  std::string out = any_report ? "" : "<p>No report was asked for.</p>\n";
  return out + "</main>\n<footer>Written by " + html_text(prog_name) + " on <time datetime=\"" +
         day + "T" + time + zone + "\">" + day + " at " + time + " (UTC" + zone +
         ")</time></footer>\n</body>\n</html>\n";
}

HtmlReport::HtmlReport(HtmlReportOptions options, BoardFiles& board_files,
                       DirListings& listings, Publisher& publisher)
    : options_(std::move(options)), board_files_(board_files), listings_(listings), publisher_(publisher) {}

void HtmlReport::begin_run() {
  if (int e = host().local_now(&made_)) {
    fatal(dos_error(e), Site::kHtmlClock, "the local date and time: " + host().error_text(e));
  }
  if (DosError e = file_.create_whole_host(options_.file, &listings_)) {
    fatal(e, Site::kHtmlCreate, file_.failure());
  }
  if (const std::string no = conflict(); !no.empty()) {
    write_diagnostic(options_.prog_name, Severity::kWarning,
                     "no web page written: " + options_.file + " (" +
                         shown_host_path(file_.published_path()) +
                         ") " + no);
    file_.discard();
    return;
  }
  claim_report_file(board_files_, file_, "web page");
  writing_ = true;
  write(html_page_head(options_.look, options_.prog_name), Site::kHtmlWrite);
}

void HtmlReport::write(const std::string& html, Site site) {
  if (DosError e = file_.write(html.data(), html.size())) fatal(e, site, file_.failure());
}

void HtmlReport::report(const AreaResult& result) {
  if (!writing_) return;
  any_report_ = true;
  write(html_section(options_.look, result, date()), Site::kHtmlWrite);
}

void HtmlReport::finish() {
  if (!writing_) return;
  // A page the run has since found to be one of the board's own (a .DIR,
  // .DLS or FILE*.DEF read after it was created) is not put in place.
  if (const std::string no = conflict(); !no.empty()) {
    std::string what = options_.file + " (" + shown_host_path(file_.published_path()) +
                       ") " + no + "; it is not replaced";
    file_.discard();
    fatal(kDosAccessDenied, Site::kHtmlFinish, what);
  }
  write(html_page_end(made_, options_.prog_name, any_report_), Site::kHtmlFinish);
  if (DosError e = publisher_.publish(file_)) fatal(e, Site::kHtmlFinish, file_.failure());
}

}  // namespace zorvane
