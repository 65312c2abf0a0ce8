#include "report/report_layout.h"

#include <cstdint>
#include <string>

#include "driver/run_state.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "platform/run_end.h"
#include "report/output.h"
#include "stats/counters.h"

namespace zorvane {
namespace {

// Entry lines alternate these, by position: odd positions get COLOR[1].
const char* const COLOR[2] = {"\\LC", "\\WH"};

const char* const COLUMN_HEADING =
    "\\LCNo.\\WH  Filename\\LC     Size \\WHD/Ls\\LC  Date\\WH      Description";

std::string right_aligned(const std::string& s, size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// Two decimal digits of a value below 100.
std::string two_digits(unsigned v) {
  return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}

std::string mm_dd_yy(unsigned month, unsigned day, unsigned year) {
  return two_digits(month % 100) + "-" + two_digits(day % 100) + "-" + two_digits(year % 100);
}

// LEN / 8 kilobytes with one decimal, rounded half up, in whole tenths:
// LEN * 10 / 8 plus one half is (LEN * 10 + 4) / 8.
std::string kilobytes(uint16_t LEN) {
  uint32_t tenths = (static_cast<uint32_t>(LEN) * 10 + 4) / 8;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

std::string entry_line(const REPORT_ENTRY& E, unsigned I) {
  std::string lead = right_aligned(std::to_string(I), 3) + " " + E.NAME.str();
  PAD(lead, 17);
  return text(std::string(COLOR[I % 2]) + lead + right_aligned(kilobytes(E.LEN), 5) + "K" +
              right_aligned(std::to_string(INT3_TO_LONGINT(E.DLS)), 4) + "  " +
              DATE_TO_STRING(E.DATE) + "  " + E.DESC.str());
}

std::string title_line(const std::string& NAME, const std::string& LAST_DATE) {
  std::string t = "\\LCTop \\RD" + std::to_string(RUN.COUNT) + "\\LC Downloads for \\RD" +
                  RUN.CONFIG.SYSNAME.str() + "\\NO\\LC (" + NAME + ") ";
  t += LAST_DATE.empty() ? std::string("as of \\RD") : "from \\RD" + LAST_DATE + "\\LC to \\RD";
  t += DATE() + "\\NO";
  return CENTER(text(t), 80);
}

void description_lines(const std::string& DESC) {
  OUTPUT_LINE("");
  OUTPUT_LINE(CENTER(text("\\YE" + DESC + "\\NO"), 80));
  OUTPUT_LINE("");
}

}  // namespace

void OUTPUT_REPORT(const REPORT_TYPE& REPORT, const std::string& NAME, const std::string& LAST_DATE,
                   const std::string& DESC) {
  if (RUN.IND_FLAG) {
    std::string file_name = text(NAME + "." + RUN.IND_EXT);
    if (int e = dos_create(file_name, &RUN.OUT_FILE)) fatal(e, Site::kReportCreate);
    // The banner reaches the screen (and printer) before the file is a destination.
    OUTPUT_LINE("");
    OUTPUT_LINE(text(std::string(K_HEADER_COLOR) + RUN.PROG_NAME + K_HEADER));
    OUTPUT_LINE("");
    RUN.OUTDEV |= K_FILE;
  }
  OUTPUT_LINE("");
  if (!RUN.BOTTOM && !DESC.empty()) description_lines(DESC);
  OUTPUT_LINE(title_line(NAME, LAST_DATE));
  OUTPUT_LINE("");
  OUTPUT_LINE(COLUMN_HEADING);
  OUTPUT_LINE("\\BL" + std::string(75, '-'));
  for (unsigned I = 1; I <= REPORT.NUM && I <= K_ENTRY_MAX; ++I) {
    OUTPUT_LINE(entry_line(REPORT.NAMES[I - 1], I));
  }
  if (NAME != "Global") {
    OUTPUT_LINE("");
    OUTPUT_LINE("\\BL" + std::string(79, '='));
    OUTPUT_LINE("");
  }
  if (RUN.BOTTOM && !DESC.empty()) description_lines(DESC);
  if (RUN.IND_FLAG) {
    finish_report_file(Site::kReportFinish);
    RUN.OUTDEV &= static_cast<uint8_t>(~K_FILE);
  }
}

std::string DATE() {
  HostDate today;
  if (int e = system_date(&today)) fatal(e, Site::kReportDate);
  return mm_dd_yy(static_cast<unsigned>(today.month), static_cast<unsigned>(today.day),
                  static_cast<unsigned>(today.year));
}

// Each field is the two decimal digits of its byte mod 100, so that years
// of 2000 and later (stored as 100 and more) print as two digits.
std::string DATE_TO_STRING(DATEREC DATE) { return mm_dd_yy(DATE.MONTH, DATE.DAY, DATE.YEAR); }

}  // namespace zorvane
