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

constexpr const char* kHeaderColor = "\\RD\\IV\\WH";
constexpr const char* kHeader = " - Zorvane, Ver. 1.00\\NO";

// Entry lines alternate these, by position: odd positions get COLOR[1].
const char* const color[2] = {"\\LC", "\\WH"};

const char* const kColumnHeading =
    "\\LCNo.\\WH  Filename\\LC     Size \\WHD/Ls\\LC  Date\\WH      Description";

std::string right_aligned(const std::string& s, size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// LEN / 8 kilobytes with one decimal, rounded half up, in whole tenths:
// LEN * 10 / 8 plus one half is (LEN * 10 + 4) / 8.
std::string kilobytes(uint16_t len) {
  uint32_t tenths = (static_cast<uint32_t>(len) * 10 + 4) / 8;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

std::string entry_line(const RankedEntry& e, unsigned i) {
  std::string lead = right_aligned(std::to_string(i), 3) + " " + e.name.str();
  pad(lead, 17);
  return cut_to_255(std::string(color[i % 2]) + lead + right_aligned(kilobytes(e.len), 5) + "K" +
              right_aligned(std::to_string(int3_value(e.dls)), 4) + "  " +
              date_to_string(e.date) + "  " + e.desc.str());
}

std::string title_line(const ReportState& r, const std::string& name, const std::string& last_date) {
  std::string t = "\\LCTop \\RD" + std::to_string(r.count) + "\\LC Downloads for \\RD" +
                  r.config.sysname.str() + "\\NO\\LC (" + name + ") ";
  t += last_date.empty() ? std::string("as of \\RD") : "from \\RD" + last_date + "\\LC to \\RD";
  t += date() + "\\NO";
  return center(cut_to_255(t), 80);
}

void description_lines(ReportState& r, const std::string& desc) {
  output_line(r, "");
  output_line(r, center(cut_to_255("\\YE" + desc + "\\NO"), 80));
  output_line(r, "");
}

}  // namespace

bool report_file_name_ok(const std::string& name) {
  return name != "." && name != ".." && name.find_first_of("\\/:") == std::string::npos;
}

std::string banner_line(const std::string& prog_name) {
  return cut_to_255(std::string(kHeaderColor) + prog_name + kHeader);
}

void write_banner(ReportState& r) {
  output_line(r, "");
  output_line(r, banner_line(r.prog_name));
  output_line(r, "");
}

void output_report(ReportState& r, const RankingTable& report, const std::string& name, const std::string& last_date,
                   const std::string& desc) {
  // A name that would take its file out of the current directory gets none;
  // its report still reaches the screen (and printer).
  bool own_file = r.ind_flag && report_file_name_ok(name);
  if (r.ind_flag && !own_file) {
    write_diagnostic(r.prog_name, Severity::kWarning,
                     "area " + name + ": no report file written: its name holds \\, / or :, or is . or .., " +
                         "which would place the file outside the current directory");
  }
  if (own_file) {
    std::string file_name = cut_to_255(name + "." + r.ind_ext);
    if (DosError e = r.out_file.create_whole(file_name, &r.dir_listings)) fatal(e, Site::kReportCreate, r.out_file.failure());
    if (r.board_files.count(r.out_file.target_identity()) > 0) {
      write_diagnostic(r.prog_name, Severity::kWarning,
                       "area " + name + ": no report file written: " + file_name + " (" +
                           shown_host_path(r.out_file.published_path()) + ") is one of the board's own files");
      r.out_file.discard();
      own_file = false;
    }
  }
  if (own_file) {
    const std::string& where = r.out_file.published_path();
    auto [at, first] = r.report_files.try_emplace(host_path_key(where), where, name);
    if (!first) {
      write_diagnostic(r.prog_name, Severity::kWarning,
                       "reports " + at->second.second + " and " + name + " both go to " +
                           cut_to_255(name + "." + r.ind_ext) + " (" + shown_host_path(at->second.first) +
                           "); the later replaces the earlier");
      at->second.second = name;
    }
  }
  if (r.ind_flag) {
    // The banner reaches the screen (and printer) before the file is a destination.
    write_banner(r);
    if (own_file) r.outdev |= kFile;
  }
  output_line(r, "");
  if (!r.bottom && !desc.empty()) description_lines(r, desc);
  output_line(r, title_line(r, name, last_date));
  output_line(r, "");
  output_line(r, kColumnHeading);
  output_line(r, "\\BL" + std::string(75, '-'));
  for (unsigned i = 1; i <= report.num && i <= kEntryMax; ++i) {
    output_line(r, entry_line(report.names[i - 1], i));
  }
  if (name != "Global") {
    output_line(r, "");
    output_line(r, "\\BL" + std::string(79, '='));
    output_line(r, "");
  }
  if (r.bottom && !desc.empty()) description_lines(r, desc);
  if (own_file) {
    finish_report_file(r, Site::kReportFinish);
    r.outdev &= static_cast<uint8_t>(~kFile);
  }
}

std::string date() {
  HostDate today;
  std::string why;
  if (DosError e = system_date(&today, &why)) fatal(e, Site::kReportDate, "the system clock: " + why);
  return mm_dd_yy(today.month, today.day, today.year);
}

std::string date_to_string(DateRec date) { return mm_dd_yy(date.month, date.day, date.year); }

}  // namespace zorvane
