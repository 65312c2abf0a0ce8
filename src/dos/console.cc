#include "dos/console.h"

#include "dos/host_error.h"

namespace zorvane {
DosError screen_write(std::string_view bytes, std::string* why) {
  int e = host().write_stdout(bytes.data(), bytes.size());
  if (e != 0 && why != nullptr) *why = host().error_text(e);
  return dos_error(e, true);
}

DosError system_date(HostDate* date, std::string* why) {
  int e = host().today(date);
  if (e != 0 && why != nullptr) *why = host().error_text(e);
  return dos_error(e);
}

void write_diagnostic(const std::string& prog, Severity severity, const std::string& text) {
  std::string line = (prog.empty() ? std::string("zorvane") : prog) +
                     (severity == Severity::kError ? ": error: " : ": warning: ");
  // The board's texts (area and file names) reach the sysop's terminal
  // here: a control byte is shown, never obeyed, and cannot end the line.
  static constexpr char kHex[] = "0123456789abcdef";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) {
      line += "\\x";
      line += kHex[c >> 4];
      line += kHex[c & 0xF];
    } else {
      line += ch;
    }
  }
  line += '\n';
  host().write_stderr(line.data(), line.size());
}

}  // namespace zorvane
