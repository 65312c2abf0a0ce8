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
bool report_file_name_ok(const std::string& NAME);

// The banner line: the program's name between the banner's colour codes
// and its version text.
std::string banner_line(const std::string& PROG_NAME);
// The banner through OUTPUT_LINE: an empty line, the banner line, an empty line.
void write_banner(ReportState& R);

void OUTPUT_REPORT(ReportState& R, const REPORT_TYPE& REPORT, const std::string& NAME, const std::string& LAST_DATE,
                   const std::string& DESC);
// Today's date, MM-DD-YY.
std::string DATE();
std::string DATE_TO_STRING(DATEREC DATE);

}  // namespace zorvane

#endif  // ZORVANE_REPORT_REPORT_LAYOUT_H_
