// Routing of every report line to the screen, the report file and the
// printer, with the board's colour codes (a backslash and two characters)
// kept or removed per destination.
#ifndef ZORVANE_REPORT_OUTPUT_H_
#define ZORVANE_REPORT_OUTPUT_H_

#include <cstdint>
#include <string>

#include "base/sites.h"
#include "report/report_state.h"

namespace zorvane {

inline constexpr const char* kLineEnd = "\r\n";

// Writes X to the screen, then to the report file and the printer when chosen.
void output_line(ReportState& r, const std::string& x);
std::string strip_color(std::string x);
// Spaces in front of X so that its visible text is centred in LEN columns.
std::string center(const std::string& x, uint8_t len);
void pad(std::string& x, uint8_t num);

// Ends the report file: its last "\NO" line when it keeps colour codes,
// then the close; a failure is fatal at SITE.
void finish_report_file(ReportState& r, Site site);

// One line to a single destination, outside the routing; fatal on failure.
void write_screen_line(const std::string& x, bool strip_codes);

}  // namespace zorvane

#endif  // ZORVANE_REPORT_OUTPUT_H_
