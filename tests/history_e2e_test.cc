// History mode through two runs of the real binary on a board in a
// temporary directory reached through drive C: counts since the previous
// run, the history files after each run, and the "from ... to ..." title.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/board.h"
#include "tests/support/testkit.h"

namespace zorvane {
namespace {

using testkit::dir_bytes;
using testkit::dls_bytes;
using Rows = std::vector<std::pair<std::string, int>>;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(HistoryE2E, TwoRunsCountTheDownloadsSinceTheFirst) {
  testkit::TempDir dir;
  const std::string c = dir.at("c");
  // The program sees C: as the "c" directory inside the temporary one, so C:\SL and C:\FILES in
  // the settings below resolve to c/SL and c/FILES.
  const std::vector<std::pair<std::string, std::string>> env = {{"ZORVANE_DRIVE_C", c}};
  testkit::ConfigSpec config;
  config.progpath = "C:\\SL";
  // CONFIG.BBS lies outside the mapped drive, in the directory handed to each run; its progpath
  // then leads to FILE1.DEF.
  testkit::write_file(dir.at("CONFIG.BBS"), testkit::config_bytes(config));
  // UP twice (once with a final "\"): scanned once. EMPTY has an empty history.
  testkit::write_file(c + "/SL/FILE1.DEF",
                      "UP;Uploads;C:\\FILES\\UP\r\n"
                      "EMPTY;Empty history;C:\\FILES\\EMPTY\r\n"
                      "UP;Uploads again;C:\\FILES\\UP\\\r\n");
  const std::string up = c + "/FILES/UP/";
  const std::string empty = c + "/FILES/EMPTY/";
  // With E.ZIP the board has six entries, under the default limit of ten, so no expected row is
  // lost to the cut-off. DUP.ZIP appears twice with different counters to show that equal names
  // stay separate rows.
  testkit::write_file(up + "UP.DIR", dir_bytes({{"GROW.ZIP", "grows", 10},
                                                {"REUP.ZIP", "uploaded again", 10},
                                                {"STALE.ZIP", "removed later", 8},
                                                {"DUP.ZIP", "first", 4},
                                                {"DUP.ZIP", "second", 1}}));
  testkit::write_file(empty + "EMPTY.DIR", dir_bytes({{"E.ZIP", "e", 2}}));
  testkit::write_file(empty + "EMPTY.DLS", "");
  // The title takes its start date from this file time, so it must be set before the run, which
  // rewrites the file.
  testkit::set_mtime(empty + "EMPTY.DLS", 2000, 1, 5);

  testkit::Result first = testkit::run_binary({"-s", "-d"}, dir.path(), env);
  ASSERT_EQ(first.exit_code, 0) << first.out;
  EXPECT_EQ(testkit::report_rows(first.out, "UP"),
            (Rows{{"GROW.ZIP", 10}, {"REUP.ZIP", 10}, {"STALE.ZIP", 8}, {"DUP.ZIP", 4}, {"DUP.ZIP", 1}}));
  EXPECT_EQ(testkit::report_rows(first.out, "EMPTY"), (Rows{{"E.ZIP", 2}}));
  EXPECT_TRUE(has(first.out, "(UP) as of ")) << first.out;
  // A history file without records still gives a start date, while E.ZIP counts whole (2). UP has
  // no history file at all and gets "as of" instead.
  EXPECT_TRUE(has(first.out, "(EMPTY) from 01-05-00 to ")) << first.out;
  // Areas are merged by count, so E.ZIP (2) lands between the two DUP.ZIP rows (4 and 1). GROW.ZIP
  // and REUP.ZIP tie at 10 and keep their scan order.
  EXPECT_EQ(testkit::report_rows(first.out, "Global"),
            (Rows{{"GROW.ZIP", 10}, {"REUP.ZIP", 10}, {"STALE.ZIP", 8}, {"DUP.ZIP", 4}, {"E.ZIP", 2},
                  {"DUP.ZIP", 1}}));
  // The history keeps one record per entry in .DIR order, duplicates included.
  EXPECT_EQ(testkit::read_file(up + "UP.DLS"),
            dls_bytes({{"GROW.ZIP", 10}, {"REUP.ZIP", 10}, {"STALE.ZIP", 8}, {"DUP.ZIP", 4}, {"DUP.ZIP", 1}}));
  EXPECT_EQ(testkit::read_file(empty + "EMPTY.DLS"), dls_bytes({{"E.ZIP", 2}}));
  EXPECT_EQ(testkit::list_dir(up), (std::vector<std::string>{"UP.DIR", "UP.DLS"}));

  // Growth 10 -> 15, re-upload 10 -> 3, STALE gone, a new file, both DUP
  // entries measured against the first DUP record (4).
  testkit::set_mtime(up + "UP.DLS", 1993, 11, 7);
  testkit::write_file(up + "UP.DIR", dir_bytes({{"GROW.ZIP", "grows", 15},
                                                {"REUP.ZIP", "uploaded again", 3},
                                                {"DUP.ZIP", "first", 6},
                                                {"NEW.ZIP", "new", 7},
                                                {"DUP.ZIP", "second", 9}}));
  testkit::Result second = testkit::run_binary({"-s", "-d"}, dir.path(), env);
  ASSERT_EQ(second.exit_code, 0) << second.out;
  // NEW.ZIP has no record and counts whole: 7. GROW.ZIP gives 15 - 10 = 5, the DUP.ZIP entries 9 -
  // 4 = 5 and 6 - 4 = 2. REUP.ZIP fell from 10 to 3 and gets no row.
  EXPECT_EQ(testkit::report_rows(second.out, "UP"), (Rows{{"NEW.ZIP", 7}, {"GROW.ZIP", 5}, {"DUP.ZIP", 5}, {"DUP.ZIP", 2}}));
  // E.ZIP still stands at 2, equal to its record, so the difference is 0 and no row appears.
  EXPECT_EQ(testkit::report_rows(second.out, "EMPTY"), Rows{});
  EXPECT_TRUE(has(second.out, "(UP) from 11-07-93 to ")) << second.out;
  EXPECT_EQ(testkit::report_rows(second.out, "Global"),
            (Rows{{"NEW.ZIP", 7}, {"GROW.ZIP", 5}, {"DUP.ZIP", 5}, {"DUP.ZIP", 2}}));
  // Saved are the full counters, not the differences: REUP.ZIP drops to 3 as its new base, and
  // STALE.ZIP disappears with its entry.
  const std::string saved = dls_bytes({{"GROW.ZIP", 15}, {"REUP.ZIP", 3}, {"DUP.ZIP", 6}, {"NEW.ZIP", 7},
                                       {"DUP.ZIP", 9}});
  EXPECT_EQ(testkit::read_file(up + "UP.DLS"), saved);
  EXPECT_EQ(testkit::list_dir(up), (std::vector<std::string>{"UP.DIR", "UP.DLS"}));
  EXPECT_EQ(testkit::list_dir(empty), (std::vector<std::string>{"EMPTY.DIR", "EMPTY.DLS"}));

  // An all-time run counts the counters and leaves the history alone.
  testkit::set_mtime(up + "UP.DLS", 1993, 11, 7);
  testkit::Result all_time = testkit::run_binary({"-d"}, dir.path(), env);
  ASSERT_EQ(all_time.exit_code, 0) << all_time.out;
  EXPECT_EQ(testkit::report_rows(all_time.out, "UP"),
            (Rows{{"GROW.ZIP", 15}, {"DUP.ZIP", 9}, {"NEW.ZIP", 7}, {"DUP.ZIP", 6}, {"REUP.ZIP", 3}}));
  // The mode decides the title: without -s it reads "as of" even though a dated UP.DLS exists.
  EXPECT_TRUE(has(all_time.out, "(UP) as of ")) << all_time.out;
  EXPECT_EQ(testkit::read_file(up + "UP.DLS"), saved);
  EXPECT_EQ(testkit::list_dir(up), (std::vector<std::string>{"UP.DIR", "UP.DLS"}));
}

}  // namespace
}  // namespace zorvane
