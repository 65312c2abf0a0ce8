#include "tests/support/board.h"

#include "base/bytes.h"
#include "stats/dir_file.h"
#include "stats/history.h"

namespace zorvane::testkit {

std::string config_bytes(const ConfigSpec& c) {
  std::vector<uint8_t> b(2432, 0);
  put_text(&b[0], 30, c.SYSNAME);
  put_text(&b[39], 40, c.PROGPATH);
  put_text(&b[80], 40, c.TEXTPATH);
  put_text(&b[521], 40, c.DATAPATH);
  put_text(&b[678], 40, c.INCPATH);
  put_text(&b[760], 40, c.MAILPATH);
  put_u16(&b[846], c.VERSION);
  put_text(&b[1363], 40, c.CHATPATH);
  put_text(&b[2391], 40, c.ALT_PROG_PATH);
  b.resize(c.size, 0);
  return std::string(b.begin(), b.end());
}

std::string dir_bytes(const std::vector<FileSpec>& files) {
  uint8_t header[DIR_RECORD_SIZE] = {};
  put_u16(header + dir_offset::FILES, static_cast<uint16_t>(files.size()));
  std::string out(reinterpret_cast<const char*>(header), DIR_RECORD_SIZE);
  for (const FileSpec& f : files) {
    DIR_TYPE r;
    r.ACTIVE = f.active;
    r.NAME.assign(f.name);
    r.DESCRIP.assign(f.desc);
    r.LEN = f.len;
    r.DATE = DATEREC{f.year, f.month, f.day};
    r.TIMES = int3_from_u24(f.times);
    r.OFFLINE = f.offline;
    uint8_t rec[DIR_RECORD_SIZE];
    encode_dir_record(r, rec);
    out.append(reinterpret_cast<const char*>(rec), DIR_RECORD_SIZE);
  }
  return out;
}

std::string dls_bytes(const std::vector<SaveSpec>& records) {
  std::string out;
  for (const SaveSpec& s : records) {
    SAVE_RECORD r;
    r.NAME.assign(s.name);
    r.DLS = int3_from_u24(s.dls);
    uint8_t rec[SAVE_RECORD_SIZE] = {};
    encode_save_record(r, rec);
    out.append(reinterpret_cast<const char*>(rec), SAVE_RECORD_SIZE);
  }
  return out;
}

}  // namespace zorvane::testkit
