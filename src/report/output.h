// Routing of every report line to the screen, the report file and the
// printer, with the board's colour codes (a backslash and two characters)
// kept or removed per destination.
#ifndef ZORVANE_REPORT_OUTPUT_H_
#define ZORVANE_REPORT_OUTPUT_H_

#include <cstdint>
#include <string>

#include "base/sites.h"
#include "dos/dos_file.h"
#include "dos/printer.h"

namespace zorvane {

inline constexpr const char* kLineEnd = "\r\n";

// Where a line goes: always the screen, and the file and the printer when set.
struct Destinations {
  bool color_screen = false;  // -cs: screen lines keep their colour codes
  bool color_file = false;    // -cf: report file lines keep their colour codes
  DosFile* file = nullptr;
  Printer* printer = nullptr;
};

// Writes x to the screen, then to the report file and the printer when set;
// a failure is fatal.
void output_line(const Destinations& to, const std::string& x);

// Takes the lines of a report one by one, each with its colour codes and
// without its line end, so that one layout feeds the routing above or any
// other writer of the same lines.
class LineSink {
 public:
  virtual void line(const std::string& x) = 0;

 protected:
  ~LineSink() = default;
};

// The lines through output_line to the destinations.
class RoutedLines final : public LineSink {
 public:
  explicit RoutedLines(const Destinations& to) : to_(to) {}
  void line(const std::string& x) override { output_line(to_, x); }

 private:
  const Destinations& to_;
};

std::string strip_color(std::string x);
// Spaces in front of x so that its visible text is centred in len columns.
std::string center(const std::string& x, uint8_t len);
void pad(std::string& x, uint8_t num);

// One line to the screen alone, outside the routing; fatal on failure.
void write_screen_line(const std::string& x, bool strip_codes);

}  // namespace zorvane

#endif  // ZORVANE_REPORT_OUTPUT_H_
