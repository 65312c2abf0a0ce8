/*
 * Reads DOS text by peeking and moving f.pos only past consumed bytes, so a Ctrl-Z still ends
 * later reads.
 */
#include "platform/text_file.h"

namespace zorvane {
namespace {
constexpr uint8_t kCtrlZ = 26;
constexpr uint8_t kCr = 13;
constexpr uint8_t kLf = 10;
}  // namespace

int text_eof(DosFile& f, bool* eof) {
  uint8_t b = 0;
  bool have = false;
  if (int e = dos_peek(f, &b, &have)) return e;
  *eof = !have || b == kCtrlZ;
  return 0;
}

int text_read_line(DosFile& f, std::string* line) {
  line->clear();
  for (;;) {
    uint8_t b = 0;
    bool have = false;
    if (int e = dos_peek(f, &b, &have)) return e;
    if (!have || b == kCtrlZ) return 0;  // a Ctrl-Z stays: it ends the file
    ++f.pos;
    if (b == kLf) return 0;
    if (b == kCr) {
      if (int e = dos_peek(f, &b, &have)) return e;
      // A lone CR ends the line too; the byte after it stays unread.
      if (have && b == kLf) ++f.pos;
      return 0;
    }
    // Bytes beyond kTextMax are consumed but dropped, so an overlong line does not spill into the
    // next.
    if (line->size() < kTextMax) line->push_back(static_cast<char>(b));
  }
}

}  // namespace zorvane
