#include "tests/support/board.h"

namespace zorvane::testkit {
namespace {

// The bytes are laid out here from the files' record layouts, not through the
// program's own encoders, so a test that expects these bytes checks the
// program's writing independently. Integers are little-endian; a text field
// of capacity n is a length byte and n characters, zero-padded.

void put_int(std::string& rec, size_t at, uint32_t v, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) rec[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void put_field(std::string& rec, size_t at, size_t capacity, const std::string& s) {
  size_t len = s.size() < capacity ? s.size() : capacity;
  rec[at] = static_cast<char>(len);
  for (size_t i = 0; i < capacity; ++i) rec[at + 1 + i] = i < len ? s[i] : '\0';
}

}  // namespace

// CONFIG.BBS: 2432 bytes; the system's name and the paths the run searches.
std::string config_bytes(const ConfigSpec& c) {
  std::string b(2432, '\0');
  put_field(b, 0, 30, c.sysname);
  put_field(b, 39, 40, c.progpath);
  put_field(b, 80, 40, c.textpath);
  put_field(b, 521, 40, c.datapath);
  put_field(b, 678, 40, c.incpath);
  put_field(b, 760, 40, c.mailpath);
  put_int(b, 846, c.version, 2);
  put_field(b, 1363, 40, c.chatpath);
  put_field(b, 2391, 40, c.alt_prog_path);
  b.resize(c.size, '\0');
  return b;
}

// NAME.DIR: 86-byte records. The header's file count is at 7; an entry has
// ACTIVE at 0, NAME (12) at 1, DESCRIP (40) at 14, LEN at 55, the date
// (year, month, day) at 59, TIMES (3 bytes) at 70 and OFFLINE at 76; every
// other byte is zero.
std::string dir_bytes(const std::vector<FileSpec>& files) {
  std::string out(86, '\0');
  put_int(out, 7, static_cast<uint32_t>(files.size()), 2);
  for (const FileSpec& f : files) {
    std::string rec(86, '\0');
    rec[0] = f.active ? 1 : 0;
    put_field(rec, 1, 12, f.name);
    put_field(rec, 14, 40, f.desc);
    put_int(rec, 55, f.len, 2);
    rec[59] = static_cast<char>(f.year);
    rec[60] = static_cast<char>(f.month);
    rec[61] = static_cast<char>(f.day);
    put_int(rec, 70, f.times, 3);
    rec[76] = f.offline ? 1 : 0;
    out += rec;
  }
  return out;
}

// NAME.DLS: 16-byte records, NAME (12) at 0 and the counter (3 bytes) at 13.
std::string dls_bytes(const std::vector<SaveSpec>& records) {
  std::string out;
  for (const SaveSpec& s : records) {
    std::string rec(16, '\0');
    put_field(rec, 0, 12, s.name);
    put_int(rec, 13, s.dls, 3);
    out += rec;
  }
  return out;
}

}  // namespace zorvane::testkit
