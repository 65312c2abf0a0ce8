/*
 * Builds the lines of a report as text with colour codes and hands them to a LineSink, which
 * settles what becomes of the codes. write_report fixes the order of the parts, with the
 * description either before the title or after everything else. Lines holding names or
 * descriptions are cut to 255 characters, codes included, and sizes are rounded in integer
 * arithmetic. The overload for Destinations runs the same layout through RoutedLines.
 */
#include "report/report_layout.h"

#include <cstdint>
#include <string>

#include "base/counters.h"
#include "base/dates.h"
#include "base/run_end.h"
#include "base/text_helpers.h"
#include "dos/console.h"

namespace zorvane {
namespace {

constexpr const char* kHeaderColor = "\\RD\\IV\\WH";
constexpr const char* kHeader = " - Zorvane, Ver. 1.00\\NO";

// Entry lines alternate these, by position: odd positions get the second.
const char* const kEntryColors[2] = {"\\LC", "\\WH"};

const char* const kColumnHeading =
    "\\LCNo.\\WH  Filename\\LC     Size \\WHD/Ls\\LC  Date\\WH      Description";

// Text wider than its column is kept whole and pushes the rest of the line along: 12345 downloads
// in 4 columns move the date one place to the right.
std::string right_aligned(const std::string& s, size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

std::string entry_line(const RankedEntry& e, unsigned i) {
  std::string lead = right_aligned(std::to_string(i), 3) + " " + e.name.str();
  // Number, space and a 12-character name take 3 + 1 + 12 = 16 columns, so 17 leaves one space
  // before the size. The colour code is added afterwards because pad counts its characters as
  // well.
  pad(lead, 17);
  return cut_to_255(std::string(kEntryColors[i % 2]) + lead + right_aligned(kilobytes(e.len), 5) + "K" +
                    right_aligned(std::to_string(int3_value(e.dls)), 4) + "  " + date_to_string(e.date) + "  " +
                    e.desc.str());
}

std::string title_line(const ReportLook& look, const std::string& name, const std::string& last_date) {
  std::string t = "\\LCTop \\RD" + std::to_string(look.count) + "\\LC Downloads for \\RD" + look.sysname +
                  "\\NO\\LC (" + name + ") ";
  // Without a last date the title has no period to show and names today alone.
  t += last_date.empty() ? std::string("as of \\RD") : "from \\RD" + last_date + "\\LC to \\RD";
  t += date() + "\\NO";
  return center(cut_to_255(t), 80);
}

void description_lines(LineSink& to, const std::string& desc) {
  to.line("");
  // The codes count towards the cut: \YE takes 3 of the 255, so a description of more than 249
  // characters loses some or all of its closing \NO.
  to.line(center(cut_to_255("\\YE" + desc + "\\NO"), 80));
  to.line("");
}

}  // namespace

// len / 8 kilobytes with one decimal, rounded half up, in whole tenths:
// len * 10 / 8 plus one half is (len * 10 + 4) / 8.
std::string kilobytes(uint16_t len) {
  // A len of 2 gives (20 + 4) / 8 = 3 tenths, written 0.3. The largest len makes 655350 before the
  // division, more than 16 bits hold.
  uint32_t tenths = (static_cast<uint32_t>(len) * 10 + 4) / 8;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

std::string totals_line(const Totals& totals) {
  // bytes / 1024 kilobytes with one decimal, rounded half up, as kilobytes() does for len / 8.
  const uint64_t tenths = (totals.bytes * 10 + 512) / 1024;
  // 1536 bytes give (15360 + 512) / 1024 = 15 tenths, written 1.5K.
  return "Totals: " + std::to_string(totals.files) + " files, " + std::to_string(totals.downloads) + " downloads, " +
         std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "K";
}

std::string banner_line(const std::string& prog_name) {
  return cut_to_255(std::string(kHeaderColor) + prog_name + kHeader);
}

void write_banner(const Destinations& to, const std::string& prog_name) {
  output_line(to, "");
  output_line(to, banner_line(prog_name));
  output_line(to, "");
}

void write_report(LineSink& to, const ReportLook& look, const AreaResult& result) {
  const std::string& desc = result.description;
  to.line("");
  if (!look.bottom && !desc.empty()) description_lines(to, desc);
  to.line(title_line(look, result.name, result.last_date));
  to.line("");
  to.line(kColumnHeading);
  to.line("\\BL" + std::string(75, '-'));
  // i is the printed number and starts at 1, one ahead of the table's index; the second bound
  // stops at kEntryMax even if num is higher.
  for (unsigned i = 1; i <= result.table.num && i <= kEntryMax; ++i) {
    to.line(entry_line(result.table.names[i - 1], i));
  }
  if (look.totals) to.line(totals_line(result.totals));
  // The comparison is exact, so an area named GLOBAL still gets its separator.
  if (result.name != kGlobalName) {
    to.line("");
    to.line("\\BL" + std::string(79, '='));
    to.line("");
  }
  if (look.bottom && !desc.empty()) description_lines(to, desc);
}

void write_report(const Destinations& to, const ReportLook& look, const AreaResult& result) {
  // RoutedLines keeps a reference to the destinations, which outlive it within this call.
  RoutedLines lines(to);
  write_report(lines, look, result);
}

std::string date() {
  HostDate today;
  std::string why;
  if (DosError e = system_date(&today, &why)) fatal(e, Site::kReportDate, "the system clock: " + why);
  // The year may be passed in full, as 2026 comes out as 26.
  return mm_dd_yy(today.month, today.day, today.year);
}

std::string date_to_string(DateRec date) { return mm_dd_yy(date.month, date.day, date.year); }

}  // namespace zorvane
