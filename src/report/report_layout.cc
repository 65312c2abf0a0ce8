#include "report/report_layout.h"

#include <cstdint>
#include <string>

#include "base/counters.h"
#include "base/dates.h"
#include "base/run_end.h"
#include "base/text_helpers.h"
#include "dos/console.h"
#include "dos/dos_file.h"
#include "dos/path_resolver.h"
#include "report/output.h"

namespace zorvane {
namespace {

constexpr const char* K_HEADER_COLOR = "\\RD\\IV\\WH";
constexpr const char* K_HEADER = " - Zorvane, Ver. 1.00\\NO";

// Entry lines alternate these, by position: odd positions get COLOR[1].
const char* const COLOR[2] = {"\\LC", "\\WH"};

const char* const COLUMN_HEADING =
    "\\LCNo.\\WH  Filename\\LC     Size \\WHD/Ls\\LC  Date\\WH      Description";

std::string right_aligned(const std::string& s, size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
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

std::string title_line(const ReportState& R, const std::string& NAME, const std::string& LAST_DATE) {
  std::string t = "\\LCTop \\RD" + std::to_string(R.COUNT) + "\\LC Downloads for \\RD" +
                  R.CONFIG.SYSNAME.str() + "\\NO\\LC (" + NAME + ") ";
  t += LAST_DATE.empty() ? std::string("as of \\RD") : "from \\RD" + LAST_DATE + "\\LC to \\RD";
  t += DATE() + "\\NO";
  return CENTER(text(t), 80);
}

void description_lines(ReportState& R, const std::string& DESC) {
  OUTPUT_LINE(R, "");
  OUTPUT_LINE(R, CENTER(text("\\YE" + DESC + "\\NO"), 80));
  OUTPUT_LINE(R, "");
}

}  // namespace

bool report_file_name_ok(const std::string& NAME) {
  return NAME != "." && NAME != ".." && NAME.find_first_of("\\/:") == std::string::npos;
}

std::string banner_line(const std::string& PROG_NAME) {
  return text(std::string(K_HEADER_COLOR) + PROG_NAME + K_HEADER);
}

void write_banner(ReportState& R) {
  OUTPUT_LINE(R, "");
  OUTPUT_LINE(R, banner_line(R.PROG_NAME));
  OUTPUT_LINE(R, "");
}

void OUTPUT_REPORT(ReportState& R, const REPORT_TYPE& REPORT, const std::string& NAME, const std::string& LAST_DATE,
                   const std::string& DESC) {
  // A name that would take its file out of the current directory gets none;
  // its report still reaches the screen (and printer).
  bool own_file = R.IND_FLAG && report_file_name_ok(NAME);
  if (R.IND_FLAG && !own_file) {
    write_diagnostic(R.PROG_NAME, Severity::kWarning,
                     "area " + NAME + ": no report file written: its name holds \\, / or :, or is . or .., " +
                         "which would place the file outside the current directory");
  }
  if (own_file) {
    std::string file_name = text(NAME + "." + R.IND_EXT);
    if (DosError e = R.OUT_FILE.create_whole(file_name, &R.DIR_LISTINGS)) fatal(e, Site::kReportCreate, R.OUT_FILE.failure());
    if (R.BOARD_FILES.count(R.OUT_FILE.target_identity()) > 0) {
      write_diagnostic(R.PROG_NAME, Severity::kWarning,
                       "area " + NAME + ": no report file written: " + file_name + " (" +
                           shown_host_path(R.OUT_FILE.published_path()) + ") is one of the board's own files");
      R.OUT_FILE.discard();
      own_file = false;
    }
  }
  if (own_file) {
    const std::string& where = R.OUT_FILE.published_path();
    auto [at, first] = R.REPORT_FILES.try_emplace(host_path_key(where), where, NAME);
    if (!first) {
      write_diagnostic(R.PROG_NAME, Severity::kWarning,
                       "reports " + at->second.second + " and " + NAME + " both go to " +
                           text(NAME + "." + R.IND_EXT) + " (" + shown_host_path(at->second.first) +
                           "); the later replaces the earlier");
      at->second.second = NAME;
    }
  }
  if (R.IND_FLAG) {
    // The banner reaches the screen (and printer) before the file is a destination.
    write_banner(R);
    if (own_file) R.OUTDEV |= K_FILE;
  }
  OUTPUT_LINE(R, "");
  if (!R.BOTTOM && !DESC.empty()) description_lines(R, DESC);
  OUTPUT_LINE(R, title_line(R, NAME, LAST_DATE));
  OUTPUT_LINE(R, "");
  OUTPUT_LINE(R, COLUMN_HEADING);
  OUTPUT_LINE(R, "\\BL" + std::string(75, '-'));
  for (unsigned I = 1; I <= REPORT.NUM && I <= K_ENTRY_MAX; ++I) {
    OUTPUT_LINE(R, entry_line(REPORT.NAMES[I - 1], I));
  }
  if (NAME != "Global") {
    OUTPUT_LINE(R, "");
    OUTPUT_LINE(R, "\\BL" + std::string(79, '='));
    OUTPUT_LINE(R, "");
  }
  if (R.BOTTOM && !DESC.empty()) description_lines(R, DESC);
  if (own_file) {
    finish_report_file(R, Site::kReportFinish);
    R.OUTDEV &= static_cast<uint8_t>(~K_FILE);
  }
}

std::string DATE() {
  HostDate today;
  std::string why;
  if (DosError e = system_date(&today, &why)) fatal(e, Site::kReportDate, "the system clock: " + why);
  return mm_dd_yy(today.month, today.day, today.year);
}

std::string DATE_TO_STRING(DATEREC DATE) { return mm_dd_yy(DATE.MONTH, DATE.DAY, DATE.YEAR); }

}  // namespace zorvane
