// Report files are bulletins the board shows while the run writes them:
// through the real binary, each is replaced whole or not at all, a link
// stays a link, a FIFO is written in place, permission bits are kept, and
// none of the board's own files is ever written as a report.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/support/board.h"
#include "tests/support/testkit.h"

namespace zorvane {
namespace {

using testkit::crlf_lines;
using testkit::Result;

// Drive C: is the board's root: C:\SL\CONFIG.BBS, C:\SL\FILE1.DEF listing
// GAMES and UTILS under C:\FILES\, and a bulletin folder BULL.
class Bulletins : public testing::Test {
 protected:
  void SetUp() override {
    testkit::ConfigSpec c;
    c.progpath = "C:\\SL\\";
    testkit::write_file(dir_.at("SL/CONFIG.BBS"), testkit::config_bytes(c));
    testkit::write_file(dir_.at("SL/FILE1.DEF"),
                        crlf_lines({"GAMES;Games;C:\\FILES\\GAMES\\", "UTILS;Utilities;C:\\FILES\\UTILS\\"}));
    testkit::write_file(dir_.at("FILES/GAMES/GAMES.DIR"),
                        testkit::dir_bytes({{.name = "DOOM.ZIP", .desc = "Doom", .times = 9}}));
    testkit::write_file(dir_.at("FILES/UTILS/UTILS.DIR"),
                        testkit::dir_bytes({{.name = "ZIP.EXE", .desc = "Zip", .times = 4}}));
    testkit::make_dirs(dir_.at("BULL"));
  }

  Result run(const std::vector<std::string>& args, const std::string& cwd = "BULL", bool unprivileged = false) {
    testkit::Launch how;
    how.args = {"-i=C:\\SL"};
    how.args.insert(how.args.end(), args.begin(), args.end());
    how.cwd = dir_.at(cwd);
    how.env = {{"ZORVANE_DRIVE_C", dir_.path()}};
    how.unprivileged = unprivileged;
    how.minimal_env = unprivileged;
    return testkit::launch(how);
  }

  // Names in a folder that the run left behind beside its bulletins.
  std::vector<std::string> temporaries(const std::string& rel) {
    std::vector<std::string> left;
    for (const std::string& n : testkit::list_dir(dir_.at(rel))) {
      if (n.find(".~zorvane.") != std::string::npos) left.push_back(n);
    }
    return left;
  }

  testkit::TempDir dir_;
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(Bulletins, ALinkStaysALinkAndItsTargetIsReplacedWhole) {
  testkit::write_file(dir_.at("SHOWN/games.txt"), "yesterday");
  ASSERT_EQ(::symlink("../SHOWN/games.txt", dir_.at("BULL/GAMES.TXT").c_str()), 0);
  ::chmod(dir_.at("SHOWN/games.txt").c_str(), 0604);
  Result r = run({"-e=TXT"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  struct stat st;
  ASSERT_EQ(::lstat(dir_.at("BULL/GAMES.TXT").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  const std::string shown = testkit::read_file(dir_.at("SHOWN/games.txt"));
  EXPECT_TRUE(has(shown, "(GAMES)") && has(shown, "DOOM.ZIP")) << shown;
  ASSERT_EQ(::stat(dir_.at("SHOWN/games.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);  // the bits of the file it replaced
  EXPECT_EQ(temporaries("BULL"), std::vector<std::string>{});
  EXPECT_EQ(temporaries("SHOWN"), std::vector<std::string>{});
}

TEST_F(Bulletins, AFifoIsWrittenInPlace) {
  ASSERT_EQ(::mkfifo(dir_.at("BULL/Global.TXT").c_str(), 0644), 0);
  std::string got;
  std::thread reader([&] { got = testkit::read_file(dir_.at("BULL/Global.TXT")); });
  Result r = run({"-e=TXT"});
  // Should the run never have opened it, the reader is let go all the same.
  int unblock = ::open(dir_.at("BULL/Global.TXT").c_str(), O_WRONLY | O_NONBLOCK);
  if (unblock >= 0) ::close(unblock);
  reader.join();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(has(got, "(Global)") && has(got, "DOOM.ZIP")) << got;
  struct stat st;
  ASSERT_EQ(::stat(dir_.at("BULL/Global.TXT").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A folder that takes no new file, holding a bulletin that may be written:
// the bulletin is written in place, as the only way to update it.
TEST_F(Bulletins, AWritableFileInAFolderThatTakesNoNewFileIsWrittenInPlace) {
  testkit::write_file(dir_.at("BULL/GAMES.TXT"), "yesterday");
  testkit::write_file(dir_.at("BULL/UTILS.TXT"), "yesterday");
  testkit::write_file(dir_.at("BULL/Global.TXT"), "yesterday");
  for (const char* f : {"BULL/GAMES.TXT", "BULL/UTILS.TXT", "BULL/Global.TXT"}) ::chmod(dir_.at(f).c_str(), 0666);
  ::chmod(dir_.at("BULL").c_str(), 0555);
  ::chmod(dir_.path().c_str(), 0755);
  Result r = run({"-e=TXT"}, "BULL", /*unprivileged=*/true);
  ::chmod(dir_.at("BULL").c_str(), 0755);
  if (!r.not_started.empty()) GTEST_SKIP() << r.not_started;
  if (::geteuid() != 0) GTEST_SKIP() << "only root's test run can take the folder's write access away from the run";
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(has(testkit::read_file(dir_.at("BULL/GAMES.TXT")), "DOOM.ZIP"));
  EXPECT_TRUE(has(testkit::read_file(dir_.at("BULL/Global.TXT")), "ZIP.EXE"));
}

// A run that ends with a fatal error publishes nothing: yesterday's bulletin
// stays, and the half-written one is removed.
TEST_F(Bulletins, AFatalEndLeavesYesterdaysBulletin) {
  testkit::write_file(dir_.at("BULL/REPORT.TXT"), "yesterday");
  ::chmod(dir_.at("FILES/UTILS").c_str(), 0555);  // its successor cannot be created
  ::chmod(dir_.at("BULL").c_str(), 0777);
  ::chmod(dir_.path().c_str(), 0755);
  Result r = run({"-s", "-f=REPORT.TXT"}, "BULL", /*unprivileged=*/true);
  if (!r.not_started.empty()) GTEST_SKIP() << r.not_started;
  if (::geteuid() != 0) GTEST_SKIP() << "needs root's test run to run the program as another user";
  EXPECT_EQ(r.exit_code, 5) << r.err;
  EXPECT_TRUE(r.out.ends_with("Runtime error 005 at 0202:0011.\r\n")) << r.out;
  EXPECT_EQ(testkit::read_file(dir_.at("BULL/REPORT.TXT")), "yesterday");
  EXPECT_EQ(temporaries("BULL"), std::vector<std::string>{});
}

TEST_F(Bulletins, TheBoardsOwnFilesAreNeverReportFiles) {
  const std::string config = testkit::read_file(dir_.at("SL/CONFIG.BBS"));
  const std::string games = testkit::read_file(dir_.at("FILES/GAMES/GAMES.DIR"));

  // -f= naming CONFIG.BBS: the early end, before anything is written.
  Result r = run({"-f=CONFIG.BBS"}, "SL");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "Error - Can't open output file --> CONFIG.BBS\r\n");
  EXPECT_EQ(r.err, "zorvane: error: the report file CONFIG.BBS (" + dir_.at("SL/CONFIG.BBS") +
                       ") is the board's own CONFIG.BBS\n");
  EXPECT_EQ(testkit::read_file(dir_.at("SL/CONFIG.BBS")), config);

  // -e=DIR in an area's folder: GAMES.DIR is the area's own, and is left alone.
  r = run({"-e=DIR"}, "FILES/GAMES");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(testkit::read_file(dir_.at("FILES/GAMES/GAMES.DIR")), games);
  EXPECT_TRUE(has(r.err, "zorvane: warning: area GAMES: no report file written: GAMES.DIR (" +
                             dir_.at("FILES/GAMES/GAMES.DIR") + ") is one of the board's own files\n"))
      << r.err;
  EXPECT_TRUE(has(r.out, "(GAMES)")) << "its report still reaches the screen";
  EXPECT_TRUE(has(testkit::read_file(dir_.at("FILES/GAMES/UTILS.DIR")), "ZIP.EXE"));  // not a board file there

  // -f= naming a .DIR that the run reads only later: not replaced at the end.
  r = run({"-f=GAMES.DIR"}, "FILES/GAMES");
  EXPECT_EQ(r.exit_code, 5);
  EXPECT_TRUE(r.out.ends_with("Runtime error 005 at 0101:0001.\r\n")) << r.out;
  EXPECT_EQ(testkit::read_file(dir_.at("FILES/GAMES/GAMES.DIR")), games);
  EXPECT_EQ(temporaries("FILES/GAMES"), std::vector<std::string>{});

  // -s -e=DLS in an area's folder: the history file the run has just put in
  // place is the area's own too, and stays the history.
  r = run({"-s", "-e=DLS"}, "FILES/GAMES");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(testkit::read_file(dir_.at("FILES/GAMES/GAMES.DLS")), testkit::dls_bytes({{"DOOM.ZIP", 9}}));
  EXPECT_TRUE(has(r.err, "zorvane: warning: area GAMES: no report file written: GAMES.DLS (" +
                             dir_.at("FILES/GAMES/GAMES.DLS") + ") is one of the board's own files\n"))
      << r.err;
}

}  // namespace
}  // namespace zorvane
