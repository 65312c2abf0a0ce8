// A board folder that less trusted users can write to, run on by a trusted
// one (often root, from cron), through the real binary: what the board's
// names and files could make such a run do. Diagnostics show the control
// bytes of the board's texts as \xNN instead of sending them to the
// terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/board.h"
#include "tests/support/testkit.h"

namespace zorvane {
namespace {

using testkit::crlf_lines;
using Env = std::vector<std::pair<std::string, std::string>>;

// C:\SL\CONFIG.BBS (whose program path is C:\SL\) and C:\SL\FILE1.DEF with
// the given definition lines; runs start in SL.
struct SmallBoard {
  testkit::TempDir dir;
  explicit SmallBoard(const std::vector<std::string>& def_lines) {
    testkit::ConfigSpec c;
    c.sysname = "UNTRUSTED BOARD";
    c.progpath = "C:\\SL\\";
    testkit::write_file(dir.at("SL/CONFIG.BBS"), testkit::config_bytes(c));
    testkit::write_file(dir.at("SL/FILE1.DEF"), crlf_lines(def_lines));
  }
  std::string at(const std::string& rel) const { return dir.at(rel); }
  Env env() const { return {{"ZORVANE_DRIVE_C", dir.path()}}; }
  testkit::Result run(const std::vector<std::string>& args) const {
    return testkit::run_binary(args, dir.at("SL"), env());
  }
};

// The bytes of `text` that a terminal would obey: control bytes but the line end.
std::string control_bytes(const std::string& text) {
  std::string found;
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && b != '\n') || b == 0x7F) found += c;
  }
  return found;
}

// --- Diagnostics

TEST(UntrustedBoardDiagnostics, ControlBytesOfTheBoardsNamesAreShownEscapedOnStandardErrorOnly) {
  // CLS: an ESC sequence that clears the screen, then DEL; and a name that
  // holds ESC, a 0x01 and a "/" (which gets it no report file: a warning).
  const std::string clear_screen = "\x1b[2J\x7f";
  const std::string stray = "E\x1b/\x01X";
  SmallBoard board({clear_screen + ";Gone;C:\\FILES\\GONE\\", stray + ";Stray;C:\\FILES\\EVIL\\"});
  testkit::write_file(board.at("FILES/EVIL/" + stray + ".DIR"),
                      testkit::dir_bytes({{.name = "STRAY.ZIP", .desc = "Stray", .times = 6}}));
  testkit::Result r = board.run({"-e=TXT"});
  ASSERT_EQ(r.not_started, "");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(control_bytes(r.err), "") << r.err;
  EXPECT_NE(r.err.find("zorvane: warning: area \\x1b[2J\\x7f skipped: cannot open its directory file "
                       "C:\\FILES\\GONE\\\\x1b[2J\\x7f.DIR"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("zorvane: warning: area E\\x1b/\\x01X: no report file written: its name holds"),
            std::string::npos)
      << r.err;
  // Each diagnostic is one line.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
  // Standard output keeps the board's bytes as they are: the report's title names the area whole.
  EXPECT_EQ(testkit::report_rows(r.out, stray), (std::vector<std::pair<std::string, int>>{{"STRAY.ZIP", 6}}))
      << r.out;
}

}  // namespace
}  // namespace zorvane
