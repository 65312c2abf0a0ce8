// The layout of one report (title, column heading, one line per ranked
// file, separators), and the MM-DD-YY dates it prints.
#ifndef ZORVANE_REPORT_REPORT_LAYOUT_H_
#define ZORVANE_REPORT_REPORT_LAYOUT_H_

#include <string>

#include "driver/records.h"
#include "stats/ranking.h"

namespace zorvane {

void OUTPUT_REPORT(const REPORT_TYPE& REPORT, const std::string& NAME, const std::string& LAST_DATE,
                   const std::string& DESC);
// Today's date, MM-DD-YY.
std::string DATE();
std::string DATE_TO_STRING(DATEREC DATE);

}  // namespace zorvane

#endif  // ZORVANE_REPORT_REPORT_LAYOUT_H_
