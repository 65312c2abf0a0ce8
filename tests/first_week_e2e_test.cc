// What a new sysop meets in the first week, through the real binary on a
// small board: a run that scans no area fails and keeps yesterday's
// bulletins, --directory=, the list filters (--exclude=, --min-downloads=)
// and --totals.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/board.h"
#include "tests/support/testkit.h"

namespace zorvane {
namespace {

using testkit::Result;
using testkit::run_binary;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// CONFIG.BBS with empty paths (the current directory is searched), one
// definition file, and the areas ALPHA, BETA and GAMMA under areas/.
void write_board(const testkit::TempDir& dir) {
  testkit::write_file(dir.at("CONFIG.BBS"), testkit::config_bytes({}));
  testkit::write_file(dir.at("FILE1.DEF"),
                      "ALPHA;Alpha files;AREAS\\ALPHA\r\n"
                      "BETA;Beta files;AREAS\\BETA\r\n"
                      "GAMMA;Gamma files;AREAS\\GAMMA\r\n");
  testkit::write_file(dir.at("areas/alpha/ALPHA.DIR"),
                      testkit::dir_bytes({{.name = "ALPHA1.ZIP", .desc = "First alpha", .times = 5, .len = 16},
                                          {.name = "ALPHA2.TXT", .desc = "Second alpha", .times = 3, .len = 4}}));
  testkit::write_file(dir.at("areas/beta/BETA.DIR"),
                      testkit::dir_bytes({{.name = "BETA1.ZIP", .desc = "Only beta", .times = 7, .len = 8}}));
  testkit::write_file(dir.at("areas/gamma/GAMMA.DIR"),
                      testkit::dir_bytes({{.name = "GAMMA1.ARJ", .desc = "Only gamma", .times = 9, .len = 800}}));
}

// The names and counts of the reports' entries, in order, as "NAME:N".
std::vector<std::string> entries(const std::string& screen) {
  std::vector<std::string> out;
  for (const testkit::Report& r : testkit::parse_reports(screen)) {
    for (const auto& [name, count] : r.rows) out.push_back(name + ":" + std::to_string(count));
  }
  return out;
}

// A run that scans no area fails: exit 1, an error line saying why, and
// yesterday's bulletins as they were; a board whose definition files list
// no area is a new board, warned of, exit 0.
TEST(FirstWeek, ARunThatScansNoAreaFailsAndKeepsYesterdaysBulletins) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* def;  // FILE1.DEF's text; nullptr: no definition file
    bool remove_areas;
    int exit_code;
    const char* said;  // part of the error or warning line
  };
  const Case cases[] = {
      {"no definition file", {"-e=BBS"}, nullptr, false, 1, "error: no FILE*.DEF definition file in any system path"},
      {"every area missing", {"-e=BBS"}, "ALPHA;A;AREAS\\ALPHA\r\nBETA;B;AREAS\\BETA\r\n", true, 1,
       "error: every area the definition files list was skipped"},
      {"-l= names none", {"-l=NOSUCH", "-e=BBS"}, "ALPHA;A;AREAS\\ALPHA\r\n", false, 1,
       "error: no area of any definition file is named by -l="},
      {"no drive mapped", {"-f=REPORT.TXT"}, "ALPHA;A;AREAS\\ALPHA\r\n", false, 1,
       "error: no FILE*.DEF definition file in any system path"},
      {"a new board", {"-e=BBS"}, "", false, 0, "warning: the definition files list no area"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::TempDir dir;
    write_board(dir);
    if (c.def == nullptr) {
      ::unlink(dir.at("FILE1.DEF").c_str());
    } else {
      testkit::write_file(dir.at("FILE1.DEF"), c.def);
    }
    if (std::string(c.what) == "no drive mapped") {
      // The board's paths on drive C:, which no ZORVANE_DRIVE_C maps.
      testkit::ConfigSpec cfg;
      cfg.progpath = cfg.textpath = cfg.datapath = cfg.incpath = cfg.mailpath = cfg.chatpath = cfg.alt_prog_path =
          "C:\\SL";
      testkit::write_file(dir.at("CONFIG.BBS"), testkit::config_bytes(cfg));
    }
    if (c.remove_areas) {
      ::unlink(dir.at("areas/alpha/ALPHA.DIR").c_str());
      ::unlink(dir.at("areas/beta/BETA.DIR").c_str());
    }
    testkit::write_file(dir.at("Global.BBS"), "yesterday's global bulletin");
    testkit::write_file(dir.at("REPORT.TXT"), "yesterday's report");
    Result r = run_binary(c.args, dir.path());
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_TRUE(has(r.err, c.said)) << r.err;
    EXPECT_TRUE(has(r.out, "Downloads for")) << "the screen shows the global report as ever: " << r.out;
    if (c.exit_code != 0) {
      EXPECT_TRUE(r.err.ends_with("; no report file was replaced\n")) << r.err;
      EXPECT_EQ(testkit::read_file(dir.at("Global.BBS")), "yesterday's global bulletin");
      EXPECT_EQ(testkit::read_file(dir.at("REPORT.TXT")), "yesterday's report");
    }
    for (const std::string& n : testkit::list_dir(dir.path())) EXPECT_FALSE(has(n, ".~zorvane.")) << n;
  }
  // One area found: as ever.
  testkit::TempDir dir;
  write_board(dir);
  testkit::write_file(dir.at("FILE1.DEF"), "ALPHA;A;AREAS\\ALPHA\r\nNONE;N;AREAS\\NONE\r\n");
  Result r = run_binary({"-e=BBS"}, dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(has(r.err, "error:")) << r.err;
  EXPECT_TRUE(testkit::file_exists(dir.at("Global.BBS")));
}

// --directory= makes a cron line's folder the current one: run from
// elsewhere, the bulletins land in the named folder; a folder that cannot be
// entered ends the run before anything is read or written.
TEST(FirstWeek, DirectoryOptionNamesTheBulletinFolder) {
  testkit::TempDir board, home;
  write_board(board);
  Result r = run_binary({"-e=BBS", "--directory=" + board.path()}, home.path());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(testkit::file_exists(board.at("Global.BBS")));
  EXPECT_TRUE(testkit::file_exists(board.at("ALPHA.BBS")));
  EXPECT_EQ(testkit::list_dir(home.path()), std::vector<std::string>{});

  const std::vector<std::string> before = testkit::list_dir(board.path());
  r = run_binary({"-e=BBS", "--directory=" + board.at("missing")}, board.path());
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(has(r.err, "error: cannot enter the folder " + board.at("missing") + " (--directory=)")) << r.err;
  EXPECT_EQ(testkit::list_dir(board.path()), before);
}

// --exclude= and --min-downloads= shape the lists: excluded files and areas
// are in no report and no total; values that name nothing are refused.
TEST(FirstWeek, ExclusionsAndMinimumLeaveFilesOut) {
  testkit::TempDir dir;
  write_board(dir);
  testkit::write_file(dir.at("SKIP.LST"), "; files we never list\r\n\r\nalpha?.txt ; the readme\r\nArea:gamma\r\n");
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> want;  // the global report's entries
  };
  const Case cases[] = {
      {{}, {"GAMMA1.ARJ:9", "BETA1.ZIP:7", "ALPHA1.ZIP:5", "ALPHA2.TXT:3"}},
      {{"--exclude=*.zip"}, {"GAMMA1.ARJ:9", "ALPHA2.TXT:3"}},
      {{"--exclude=ALPHA?.*", "--exclude=b*"}, {"GAMMA1.ARJ:9"}},
      {{"--exclude=AREA:Gamma"}, {"BETA1.ZIP:7", "ALPHA1.ZIP:5", "ALPHA2.TXT:3"}},
      {{"--exclude=AREA:C:\\AREAS\\BETA.DIR"}, {"GAMMA1.ARJ:9", "ALPHA1.ZIP:5", "ALPHA2.TXT:3"}},
      {{"--exclude=@skip"}, {"BETA1.ZIP:7", "ALPHA1.ZIP:5"}},
      {{"--min-downloads=5"}, {"GAMMA1.ARJ:9", "BETA1.ZIP:7", "ALPHA1.ZIP:5"}},
      {{"--min-downloads=8", "--exclude=*.ARJ"}, {}},
  };
  for (const Case& c : cases) {
    Result r = run_binary(c.args, dir.path());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(entries(r.out), c.want) << testing::PrintToString(c.args);
  }
  // An excluded area gets no report of its own; the totals leave it out.
  Result r = run_binary({"-d", "--totals", "--exclude=AREA:GAMMA"}, dir.path());
  EXPECT_FALSE(has(r.out, "(GAMMA)")) << r.out;
  EXPECT_TRUE(has(r.out, "(BETA)")) << r.out;
  // ALPHA: 2 files, 8 downloads, (16 + 4) * 128 bytes; the board without GAMMA: 3, 15, 28 * 128.
  EXPECT_TRUE(has(r.out, "\r\nTotals: 2 files, 8 downloads, 2.5K\r\n")) << r.out;
  EXPECT_TRUE(has(r.out, "\r\nTotals: 3 files, 15 downloads, 3.5K\r\n")) << r.out;

  for (const std::string bad : {"--min-downloads=x", "--min-downloads=0", "--min-downloads=16777216",
                                "--exclude=", "--exclude=AREA:", "--exclude=@missing"}) {
    Result refused = run_binary({bad}, dir.path());
    EXPECT_EQ(refused.exit_code, 1) << bad;
    EXPECT_TRUE(has(refused.out, "Invalid Parameter - " + bad)) << bad;
  }
}

// Excluded files are still recorded in the history files, so that a file
// listed again later shows its true count since the last run.
TEST(FirstWeek, AnExcludedFileKeepsItsHistory) {
  testkit::TempDir dir;
  write_board(dir);
  ASSERT_EQ(run_binary({"-s"}, dir.path()).exit_code, 0);
  testkit::write_file(dir.at("areas/beta/BETA.DIR"),
                      testkit::dir_bytes({{.name = "BETA1.ZIP", .desc = "Only beta", .times = 10, .len = 8}}));
  Result r = run_binary({"-s", "--exclude=BETA1.ZIP"}, dir.path());
  EXPECT_EQ(entries(r.out), std::vector<std::string>{});
  testkit::write_file(dir.at("areas/beta/BETA.DIR"),
                      testkit::dir_bytes({{.name = "BETA1.ZIP", .desc = "Only beta", .times = 14, .len = 8}}));
  r = run_binary({"-s"}, dir.path());
  EXPECT_EQ(entries(r.out), std::vector<std::string>{"BETA1.ZIP:4"});
}

// In history mode an area on read-only media is skipped with a warning and
// the run goes on: the other areas' history and bulletins are written.
TEST(FirstWeek, AReadOnlyAreaIsSkippedInHistoryMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "a read-only bind mount needs root";
  testkit::TempDir dir;
  write_board(dir);
  const std::string gamma = dir.at("areas/gamma");
  if (::mount(gamma.c_str(), gamma.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    GTEST_SKIP() << "no bind mount here: " << std::strerror(errno);
  }
  if (::mount(nullptr, gamma.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
    ::umount(gamma.c_str());
    GTEST_SKIP() << "no read-only remount here: " << std::strerror(errno);
  }
  Result r = run_binary({"-s", "-e=BBS"}, dir.path());
  ::umount(gamma.c_str());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(has(r.err, "warning: area GAMMA skipped: its folder is on read-only media")) << r.err;
  EXPECT_TRUE(testkit::file_exists(dir.at("areas/alpha/ALPHA.DLS")));
  EXPECT_TRUE(testkit::file_exists(dir.at("areas/beta/BETA.DLS")));
  EXPECT_FALSE(testkit::file_exists(dir.at("areas/gamma/GAMMA.DLS")));
  EXPECT_TRUE(testkit::file_exists(dir.at("ALPHA.BBS")));
  EXPECT_FALSE(testkit::file_exists(dir.at("GAMMA.BBS")));
  EXPECT_EQ(entries(testkit::read_file(dir.at("Global.BBS"))),
            (std::vector<std::string>{"BETA1.ZIP:7", "ALPHA1.ZIP:5", "ALPHA2.TXT:3"}));
}

// A drive the board's paths use that the DOSBox configuration does not
// mount: the diagnostic names the configuration and what it does mount.
TEST(FirstWeek, AnUnmountedDriveNamesTheDosboxConfiguration) {
  testkit::TempDir dir;
  write_board(dir);
  testkit::ConfigSpec cfg;
  cfg.progpath = cfg.textpath = cfg.datapath = cfg.incpath = cfg.mailpath = cfg.chatpath = cfg.alt_prog_path = "C:\\";
  testkit::write_file(dir.at("CONFIG.BBS"), testkit::config_bytes(cfg));
  testkit::write_file(dir.at("dosbox.conf"), "[autoexec]\nmount d " + dir.path() + "\nmount e " + dir.path() + "\n");
  Result r = run_binary({}, dir.path(), {{"ZORVANE_DOSBOX_CONF", dir.at("dosbox.conf")}});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(has(r.err, "drive C: is not mapped: the DOSBox configuration " + dir.at("dosbox.conf") +
                             " mounts only D:, E: (set ZORVANE_DRIVE_C, or mount C: there)"))
      << r.err;
  testkit::write_file(dir.at("dosbox.conf"), "[autoexec]\n");
  r = run_binary({}, dir.path(), {{"ZORVANE_DOSBOX_CONF", dir.at("dosbox.conf")}});
  EXPECT_TRUE(has(r.err, "the DOSBox configuration " + dir.at("dosbox.conf") + " mounts no drive")) << r.err;
}

}  // namespace
}  // namespace zorvane
