/*
 * Sends text lines to the screen, the report file and the printer, in that order within a call.
 * output_line strips a line once and picks the coded or the stripped text for screen and file by
 * their flags, while the printer gets the coded text whatever the flags say. A write that fails
 * goes to fatal.
 */
#include "report/output.h"

#include "base/run_end.h"
#include "base/text_helpers.h"
#include "dos/console.h"

namespace zorvane {

std::string strip_color(std::string x) {
  for (size_t at = x.find('\\'); at != std::string::npos; at = x.find('\\')) {
    // erase stops at the end of the string, so a code cut short, as in "a\b", is removed too and
    // leaves "a".
    x.erase(at, 3);
  }
  return x;
}

std::string center(const std::string& x, uint8_t len) {
  size_t lx = strip_color(x).size();
  if (lx > len) return x;
  // With 3 visible characters in 80 columns, (80 - 3) / 2 gives 38 spaces.
  return cut_to_255(std::string((len - lx) / 2, ' ') + x);
}

void pad(std::string& x, uint8_t num) {
  while (x.size() < num) x += ' ';
}

void write_screen_line(const std::string& x, bool strip_codes) {
  std::string line = (strip_codes ? strip_color(x) : x) + kLineEnd;
  std::string why;
  if (DosError e = screen_write(line, &why)) fatal(e, Site::kScreenWrite, "standard output: " + why);
}

void output_line(const Destinations& to, const std::string& x) {
  std::string no_color = strip_color(x);
  write_screen_line(to.color_screen ? x : no_color, false);
  if (to.file != nullptr) {
    std::string line = (to.color_file ? x : no_color) + kLineEnd;
    if (DosError e = to.file->write(line.data(), line.size())) fatal(e, Site::kFileWrite, to.file->failure());
  }
  if (to.printer != nullptr) {
    if (DosError e = printer_write(*to.printer, x + kLineEnd)) {
      fatal(e, Site::kPrinterWrite, printer_failure(*to.printer));
    }
  }
}

}  // namespace zorvane
