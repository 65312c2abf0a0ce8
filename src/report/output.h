// Routing of every report line to the screen, the report file and the
// printer, with the board's colour codes (a backslash and two characters)
// kept or removed per destination.
#ifndef ZORVANE_REPORT_OUTPUT_H_
#define ZORVANE_REPORT_OUTPUT_H_

#include <cstdint>
#include <string>

namespace zorvane {

inline constexpr uint8_t K_SCREEN = 0;
inline constexpr uint8_t K_PRINTER = 1;
inline constexpr uint8_t K_FILE = 2;
inline constexpr const char* K_LINE_END = "\r\n";

// Writes X to the screen, then to the report file and the printer when chosen.
void OUTPUT_LINE(const std::string& X);
std::string STRIP_COLOR(std::string X);
// Spaces in front of X so that its visible text is centred in LEN columns.
std::string CENTER(const std::string& X, uint8_t LEN);
void PAD(std::string& X, uint8_t NUM);

// While a report is written its lines for the screen and the report file
// are held, and go out at its end in one write each rather than one per
// line. The printer is written line by line as before.
void hold_report_output();
// Writes what is held: the screen's lines (a failure is fatal as a screen
// write), then the file's (fatal as a file write).
void release_report_output();
// When a run ends in the middle of a report: writes what is held,
// unchecked, so that the screen and the file show what came before the end.
void release_report_output_unchecked();

// One line to a single destination, outside the routing; fatal on failure.
void write_screen_line(const std::string& X, bool strip_codes);

}  // namespace zorvane

#endif  // ZORVANE_REPORT_OUTPUT_H_
