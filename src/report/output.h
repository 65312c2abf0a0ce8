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

inline constexpr const char* K_LINE_END = "\r\n";

// Writes X to the screen, then to the report file and the printer when chosen.
void OUTPUT_LINE(ReportState& R, const std::string& X);
std::string STRIP_COLOR(std::string X);
// Spaces in front of X so that its visible text is centred in LEN columns.
std::string CENTER(const std::string& X, uint8_t LEN);
void PAD(std::string& X, uint8_t NUM);

// Ends the report file: its last "\NO" line when it keeps colour codes,
// then the close; a failure is fatal at SITE.
void finish_report_file(ReportState& R, Site site);

// One line to a single destination, outside the routing; fatal on failure.
void write_screen_line(const std::string& X, bool strip_codes);

}  // namespace zorvane

#endif  // ZORVANE_REPORT_OUTPUT_H_
