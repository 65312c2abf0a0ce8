// The layout of one report (title, column heading, one line per ranked
// file, separators), and the MM-DD-YY dates it prints.
#ifndef ZORVANE_REPORT_REPORT_LAYOUT_H_
#define ZORVANE_REPORT_REPORT_LAYOUT_H_

#include <string>

#include "base/records.h"
#include "base/report_table.h"
#include "report/report_state.h"

namespace zorvane {

// Whether a -e= report of this name may have its file NAME.EXT: a name with
// \, / or :, or "." or "..", would put it outside the current directory.
bool report_file_name_ok(const std::string& name);

// The banner line: the program's name between the banner's colour codes
// and its version text.
std::string banner_line(const std::string& prog_name);
// The banner through output_line: an empty line, the banner line, an empty line.
void write_banner(ReportState& r);

void output_report(ReportState& r, const RankingTable& report, const std::string& name, const std::string& last_date,
                   const std::string& desc);
// Today's date, MM-DD-YY.
std::string date();
std::string date_to_string(DateRec date);

}  // namespace zorvane

#endif  // ZORVANE_REPORT_REPORT_LAYOUT_H_
