// Builds board files byte by byte from their record layouts (not through
// the program's own encoders), for tests, the example board and the
// benchmark: CONFIG.BBS, .DIR and .DLS files.
#ifndef ZORVANE_TESTS_SUPPORT_BOARD_H_
#define ZORVANE_TESTS_SUPPORT_BOARD_H_

#include <cstdint>
#include <string>
#include <vector>

namespace zorvane::testkit {

struct ConfigSpec {
  std::string sysname = "TEST BOARD";
  std::string progpath, textpath, datapath, incpath, mailpath, chatpath, alt_prog_path;
  uint16_t version = 177;
  size_t size = 2432;  // bytes written (the record is cut or padded with zeros)
};
std::string config_bytes(const ConfigSpec& c);

struct FileSpec {
  std::string name;
  std::string desc;
  uint32_t times = 0;  // 24-bit download counter
  uint16_t len = 8;    // units of 128 bytes
  uint8_t year = 90, month = 1, day = 1;
  bool active = true;
  bool offline = false;
};
// A header record (FILES = number of entries) followed by one record per file.
std::string dir_bytes(const std::vector<FileSpec>& files);

struct SaveSpec {
  std::string name;
  uint32_t dls = 0;
};
std::string dls_bytes(const std::vector<SaveSpec>& records);

}  // namespace zorvane::testkit

#endif  // ZORVANE_TESTS_SUPPORT_BOARD_H_
