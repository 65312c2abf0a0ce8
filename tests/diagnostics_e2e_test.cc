// Ordinary slips in setting up a board, through the real binary on a board
// laid out as under DOSBox (drive C: is the board's root). Standard output
// must stay exactly what the program wrote before it had diagnostics (kept
// in tests/expected/diagnostics/, with the run's date and the board's root
// as placeholders), the exit code too; standard error must name the slip.
// ZORVANE_RECORD_EXPECTED=DIR writes the standard output of each case there
// instead of comparing it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/board.h"
#include "tests/support/testkit.h"

namespace zorvane {
namespace {

using testkit::crlf_lines;
using testkit::Result;
using Env = std::vector<std::pair<std::string, std::string>>;

// C:\SL\CONFIG.BBS whose program path is C:\SL\, C:\SL\FILE1.DEF with the
// areas GAMES and UTILS under C:\FILES\, each with a history file.
void write_board(const testkit::TempDir& dir) {
  testkit::ConfigSpec c;
  c.SYSNAME = "SLIP BOARD";
  c.PROGPATH = "C:\\SL\\";
  testkit::write_file(dir.at("SL/CONFIG.BBS"), testkit::config_bytes(c));
  testkit::write_file(dir.at("SL/FILE1.DEF"),
                      crlf_lines({"GAMES;Games and diversions;C:\\FILES\\GAMES\\", "UTILS;Utilities;C:\\FILES\\UTILS\\"}));
  testkit::write_file(dir.at("FILES/GAMES/GAMES.DIR"),
                      testkit::dir_bytes({{.name = "CHESS.ZIP", .desc = "Chess", .times = 40},
                                          {.name = "DOOM.ZIP", .desc = "Doom", .times = 90}}));
  testkit::write_file(dir.at("FILES/UTILS/UTILS.DIR"),
                      testkit::dir_bytes({{.name = "PKZIP.EXE", .desc = "Zip", .times = 70}}));
  testkit::write_file(dir.at("FILES/GAMES/GAMES.DLS"), testkit::dls_bytes({{"CHESS.ZIP", 10}}));
  testkit::set_mtime(dir.at("FILES/GAMES/GAMES.DLS"), 2026, 12, 1);
  testkit::write_file(dir.at("FILES/UTILS/UTILS.DLS"), testkit::dls_bytes({{"PKZIP.EXE", 60}}));
  testkit::set_mtime(dir.at("FILES/UTILS/UTILS.DLS"), 2026, 12, 1);
}

struct Case {
  const char* name;                     // also the expected file's name
  std::vector<std::string> args;
  const char* cwd = "SL";               // relative to the board's root
  bool map_c = true;                    // ZORVANE_DRIVE_C is the board's root
  std::function<void(const testkit::TempDir&, Env&)> setup = nullptr;
  bool unprivileged = false;            // as user nobody when run as root
  int exit_code = 0;
};

std::string today_mm_dd_yy() {
  time_t now = ::time(nullptr);
  struct tm tm;
  ::localtime_r(&now, &tm);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%02d", (tm.tm_mon + 1) % 100, tm.tm_mday % 100, tm.tm_year % 100);
  return buf;
}

// `text` with every `from` replaced by `to`.
std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); !from.empty() && at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {.name = "drive_not_mapped", .args = {}, .map_c = false},
      {.name = "area_on_unmapped_drive",
       .args = {"-d"},
       .setup = [](const testkit::TempDir& d, Env&) {
         testkit::write_file(d.at("SL/FILE2.DEF"), crlf_lines({"CDROM;Disc;D:\\CDROM\\"}));
       }},
      {.name = "area_folder_missing",
       .args = {"-d"},
       .setup = [](const testkit::TempDir& d, Env&) {
         testkit::write_file(d.at("SL/FILE2.DEF"), crlf_lines({"GONE;Gone away;C:\\FILES\\GONE\\"}));
       }},
      {.name = "dir_is_a_directory",
       .args = {"-d"},
       .setup = [](const testkit::TempDir& d, Env&) {
         testkit::write_file(d.at("SL/FILE2.DEF"), crlf_lines({"ODD;Odd one;C:\\FILES\\ODD\\"}));
         testkit::make_dirs(d.at("FILES/ODD/ODD.DIR"));
       }},
      {.name = "name_matches_no_area", .args = {"-l=NOSUCH"}},
      {.name = "hundred_and_first_name",
       .args = {"-l=@NAMES"},
       .setup = [](const testkit::TempDir& d, Env&) {
         std::vector<std::string> names;
         for (int i = 1; i <= 100; ++i) names.push_back("N" + std::to_string(i));
         names.push_back("GAMES");
         testkit::write_file(d.at("SL/NAMES.LST"), crlf_lines(names));
       }},
      {.name = "name_list_missing", .args = {"-l=@NOLIST"}, .exit_code = 1},
      {.name = "sd_read_as_s", .args = {"-sd"}},
      {.name = "nope_read_as_n", .args = {"-nope"}},
      {.name = "b_with_value", .args = {"-b=x", "-d"}},
      {.name = "unwritable_area_folder",
       .args = {"-s"},
       .setup = [](const testkit::TempDir& d, Env&) { ::chmod(d.at("FILES/GAMES").c_str(), 0555); },
       .unprivileged = true,
       .exit_code = 5},
      {.name = "unwritable_report_folder",
       .args = {"-e=TXT"},
       .setup = [](const testkit::TempDir& d, Env&) { ::chmod(d.at("SL").c_str(), 0555); },
       .unprivileged = true,
       .exit_code = 5},
      {.name = "printer_device_missing",
       .args = {"-p"},
       .setup = [](const testkit::TempDir& d, Env& env) { env.push_back({"ZORVANE_PRINTER", d.at("no/such/lpt1")}); },
       .exit_code = 160},
      {.name = "lp_not_found",
       .args = {"-p"},
       .setup = [](const testkit::TempDir& d, Env& env) { env.push_back({"PATH", d.at("empty-bin")}); },
       .exit_code = 160},
      {.name = "config_on_unmapped_drive", .args = {"-i=D:\\SL\\"}, .exit_code = 1},
      {.name = "config_drive_mapped_nowhere",
       .args = {"-i=C:\\SL\\"},
       .setup = [](const testkit::TempDir& d, Env& env) { env.push_back({"ZORVANE_DRIVE_C", d.at("nowhere")}); },
       .exit_code = 1},
      {.name = "config_file_missing", .args = {"-i=C:\\SL\\OLD\\"}, .exit_code = 1},
      {.name = "report_file_folder_missing", .args = {"-f=C:\\NO\\REPORT.TXT"}, .exit_code = 1},
  };
  return all;
}

class Diagnostics : public testing::TestWithParam<Case> {};

TEST_P(Diagnostics, StandardOutputAndExitCodeAsBefore) {
  const Case& c = GetParam();
  testkit::TempDir dir;
  write_board(dir);
  Env env;
  if (c.map_c) env.push_back({"ZORVANE_DRIVE_C", dir.path()});
  if (c.setup) c.setup(dir, env);
  // A case's own ZORVANE_DRIVE_C replaces the board's.
  for (size_t i = 0; i < env.size(); ++i) {
    for (size_t j = i + 1; j < env.size(); ++j) {
      if (env[j].first == env[i].first) env[i].second = env[j].second;
    }
  }
  Result r;
  if (c.unprivileged) {
    ::chmod(dir.path().c_str(), 0755);
    std::string why;
    if (!testkit::run_binary_unprivileged(c.args, dir.at(c.cwd), env, &r, &why)) GTEST_SKIP() << why;
  } else {
    r = testkit::run_binary(c.args, dir.at(c.cwd), env);
  }
  std::string out = replace_all(replace_all(r.out, today_mm_dd_yy(), "@DATE@"), dir.path(), "@ROOT@");
  const std::string expected_file = std::string(ZORVANE_SOURCE_DIR) + "/tests/expected/diagnostics/" + c.name + ".out";
  if (const char* record = std::getenv("ZORVANE_RECORD_EXPECTED")) {
    testkit::write_file(std::string(record) + "/" + c.name + ".out", out);
    return;
  }
  EXPECT_EQ(r.exit_code, c.exit_code);
  EXPECT_EQ(out, testkit::read_file(expected_file));
}

INSTANTIATE_TEST_SUITE_P(Slips, Diagnostics, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zorvane
