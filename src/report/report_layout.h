// The layout of one report (title, column heading, one line per ranked
// file, separators) and of the banner, line by line to a LineSink (the
// routing, or another writer of the same lines).
#ifndef ZORVANE_REPORT_REPORT_LAYOUT_H_
#define ZORVANE_REPORT_REPORT_LAYOUT_H_

#include <cstdint>
#include <string>

#include "base/area_result.h"
#include "base/records.h"
#include "report/output.h"

namespace zorvane {

// What every report of a run shares.
struct ReportLook {
  uint8_t count = 10;   // the number in the title (-nnn)
  bool bottom = false;  // -b: an area's description goes below its report
  std::string sysname;  // the board's name, from CONFIG.BBS
  bool totals = false;  // --totals: a line of the report's totals after its entries
};

// "Totals: F files, D downloads, S": S written as the size column writes
// sizes, in kilobytes with one decimal rounded half up.
std::string totals_line(const Totals& totals);

// The banner line: the program's name between the banner's colour codes
// and its version text.
std::string banner_line(const std::string& prog_name);
// An empty line, the banner line, an empty line.
void write_banner(const Destinations& to, const std::string& prog_name);

// One report: its title names the result (kGlobalName for the global one)
// and its period; only a report named exactly kGlobalName has no closing
// separator. Each call reads today's date for the title.
void write_report(LineSink& to, const ReportLook& look, const AreaResult& result);
void write_report(const Destinations& to, const ReportLook& look, const AreaResult& result);

// Today's date, MM-DD-YY; a clock failure is fatal.
std::string date();
std::string date_to_string(DateRec date);
// The size column's text: len / 8 kilobytes with one decimal ("133.0").
std::string kilobytes(uint16_t len);

}  // namespace zorvane

#endif  // ZORVANE_REPORT_REPORT_LAYOUT_H_
