/*
 * Cuts a DOS file into lines one byte at a time. Each byte is peeked before it is taken, so a
 * Ctrl-Z is seen yet stays in the file, and text_eof still finds it after text_read_line has
 * stopped there. for_each_line relies on that to end its loop.
 */
#include "dos/text_file.h"

#include "base/run_end.h"
#include "base/text_helpers.h"

namespace zorvane {
namespace {
constexpr uint8_t kCtrlZ = 26;
constexpr uint8_t kCr = 13;
constexpr uint8_t kLf = 10;
}  // namespace

DosError text_eof(DosFile& f, bool* eof) {
  uint8_t b = 0;
  bool have = false;
  if (DosError e = f.peek(&b, &have)) return e;
  *eof = !have || b == kCtrlZ;
  return kDosOk;
}

DosError text_read_line(DosFile& f, std::string* line) {
  line->clear();
  for (;;) {
    uint8_t b = 0;
    bool have = false;
    if (DosError e = f.peek(&b, &have)) return e;
    if (!have || b == kCtrlZ) return kDosOk;  // a Ctrl-Z stays: it ends the file
    f.take_peeked();
    if (b == kLf) return kDosOk;
    if (b == kCr) {
      if (DosError e = f.peek(&b, &have)) return e;
      if (have && b == kLf) f.take_peeked();
      return kDosOk;
    }
    // Bytes past the limit are still taken, so the next call starts on the next line.
    if (line->size() < kTextLimit) line->push_back(static_cast<char>(b));
  }
}

void for_each_line(DosFile& f, Site site, const std::function<void(const std::string&)>& line) {
  for (;;) {
    bool at_end = false;
    if (DosError e = text_eof(f, &at_end)) fatal(e, site, f.failure());
    if (at_end) return;
    std::string text;
    if (DosError e = text_read_line(f, &text)) fatal(e, site, f.failure());
    line(text);
  }
}

}  // namespace zorvane
