// A board folder that less trusted users can write to, run on by a trusted
// one (often root, from cron), through the real binary: what the board's
// names and files could make such a run do. Diagnostics show the control
// bytes of the board's texts as \xNN instead of sending them to the
// terminal. A report file a root run replaces keeps its owner, its group
// and its read, write and run bits, never a set-id or sticky bit.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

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

// --- Report files replaced by a root run

struct Nobody {
  unsigned uid = 65534;
  unsigned gid = 65534;
  Nobody() {
    if (const struct passwd* pw = ::getpwnam("nobody")) {
      uid = pw->pw_uid;
      gid = pw->pw_gid;
    }
  }
};

struct ReplacedFile {
  const char* name;
  std::vector<std::string> args;
  const char* file;  // relative to SL, where the run starts
};

const ReplacedFile kReplacedFiles[] = {
    {"PerArea", {"-e=TXT"}, "GAMES.TXT"},
    {"Global", {"-e=TXT"}, "Global.TXT"},
    {"OneFile", {"-f=REPORT.TXT"}, "REPORT.TXT"},
    {"Ansi", {"-e=TXT", "--ansi=ANS"}, "GAMES.ANS"},
    {"Json", {"--json=TOP.JSON"}, "TOP.JSON"},
    {"Html", {"--html=TOP.HTM"}, "TOP.HTM"},
};

class ReplacedByRoot : public testing::TestWithParam<ReplacedFile> {};

TEST_P(ReplacedByRoot, KeepsItsOwnerGroupAndRwxBitsWithoutSetIdOrSticky) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give the old file to nobody";
  const ReplacedFile& c = GetParam();
  SmallBoard board({"GAMES;Games;C:\\FILES\\GAMES\\"});
  testkit::write_file(board.at("FILES/GAMES/GAMES.DIR"),
                      testkit::dir_bytes({{.name = "DOOM.ZIP", .desc = "Doom", .times = 90}}));
  const std::string path = board.at(std::string("SL/") + c.file);
  testkit::write_file(path, "yesterday's bulletin\r\n");
  const Nobody nobody;
  ASSERT_EQ(::chown(path.c_str(), nobody.uid, nobody.gid), 0);
  ASSERT_EQ(::chmod(path.c_str(), 06777), 0);
  testkit::Result r = board.run(c.args);
  ASSERT_EQ(r.not_started, "");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(testkit::read_file(path), "yesterday's bulletin\r\n");
  EXPECT_NE(testkit::read_file(path).find("DOOM.ZIP"), std::string::npos);
  struct stat st;
  ASSERT_EQ(::lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0777u);
  EXPECT_EQ(st.st_uid, nobody.uid);
  EXPECT_EQ(st.st_gid, nobody.gid);
}

INSTANTIATE_TEST_SUITE_P(Outputs, ReplacedByRoot, testing::ValuesIn(kReplacedFiles),
                         [](const testing::TestParamInfo<ReplacedFile>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zorvane
