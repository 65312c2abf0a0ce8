#include "report/html_report.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "base/area_result.h"
#include "base/board_files.h"
#include "base/run_end.h"
#include "dos/path_resolver.h"
#include "dos/publisher.h"
#include "tests/support/fault_host.h"
#include "tests/support/testkit.h"

namespace zorvane {
namespace {

// The board's bytes as text of the page: nothing of them is markup, every
// byte shows as a character (CP437 as UTF-8, control bytes as U+FFFD), and
// colour codes are gone before anything is escaped.
TEST(HtmlReport, BoardTextsBecomePageText) {
  const std::string kNotAChar = "\xEF\xBF\xBD";  // U+FFFD
  struct Case {
    std::string in;
    std::string want;
  };
  const Case cases[] = {
      {"", ""},
      {"DOOM.ZIP", "DOOM.ZIP"},
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"\"><img src=x onerror='a()'>", "&quot;&gt;&lt;img src=x onerror=&#39;a()&#39;&gt;"},
      {"&amp; &#60;", "&amp;amp; &amp;#60;"},
      {"\x80\xB0\xE1\xFF", "\xC3\x87\xE2\x96\x91\xC3\x9F\xC2\xA0"},  // Ç ░ ß and the no-break space
      {std::string("a\001b\033[31m\177\0", 10), "a" + kNotAChar + "b" + kNotAChar + "[31m" + kNotAChar + kNotAChar},
      {"\\YEyellow\\NO <b>", "yellow &lt;b&gt;"},
      {"\\<<<", "&lt;"},  // a code is the backslash and the two bytes after it
      {"end\\", "end"},
  };
  for (const Case& c : cases) EXPECT_EQ(html_text(c.in), c.want) << c.in;
}

// The time of the run in the page's footer, with its distance from UTC
// either way, as <time> gives it to a reader and a program.
TEST(HtmlReport, TheFooterGivesTheTimeOfTheRunWithItsZone) {
  struct Case {
    HostDateTime made;
    std::string want;
  };
  const Case cases[] = {
      {{{2026, 12, 22}, 9, 5, 3, 60},
       "<time datetime=\"2026-12-22T09:05:03+01:00\">2026-12-22 at 09:05:03 (UTC+01:00)</time>"},
      {{{1999, 1, 2}, 23, 59, 59, -570},
       "<time datetime=\"1999-01-02T23:59:59-09:30\">1999-01-02 at 23:59:59 (UTC-09:30)</time>"},
      {{{2026, 6, 1}, 0, 0, 0, 0},
       "<time datetime=\"2026-06-01T00:00:00+00:00\">2026-06-01 at 00:00:00 (UTC+00:00)</time>"},
  };
  for (const Case& c : cases) {
    const std::string page_end = html_page_end(c.made, "zorvane", true);
    EXPECT_NE(page_end.find(c.want), std::string::npos) << page_end;
  }
  EXPECT_NE(html_page_end({}, "zorvane", false).find("No report"), std::string::npos);
}

AreaResult uploads() {
  AreaResult r;
  r.name = "UPLOADS";
  r.description = "New uploads";
  r.last_date = "10-19-90";
  RankedEntry& e = r.table.names[r.table.num++];
  e.name.assign("FILE1.ZIP");
  e.desc.assign("First example file");
  e.dls = int3_from_u24(42);
  e.len = 2;
  e.date = {90, 10, 1};
  r.totals = {3, 42, 256};
  return r;
}

// A run of the sink alone, on 26 October 1990, in a temporary current
// directory: a page of one area report and the global one.
class HtmlReportPage : public ::testing::Test {
 protected:
  void SetUp() override {
    fh.capture_stdout = true;
    fh.fixed_today = {1990, 10, 26};
    options.look.sysname = "EXAMPLE BOARD";
    options.file = "page.html";
    options.prog_name = "zorvane";
    ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(chdir(old_cwd), 0); }

  // One run of the sink and the commit at its end, with a publisher of its
  // own, let go of as the run ends; *commit_from, when given, is the number
  // of operations done before the commit.
  void run_page(long* commit_from = nullptr) {
    Publisher publisher{60, 0};  // the file system synced at the commit, whatever the number of files
    HtmlReport sink(options, board_files, listings, publisher);
    sink.begin_run();
    sink.area(uploads());
    AreaResult global = uploads();
    global.name = kGlobalName;
    global.description.clear();
    sink.global(global);
    sink.finish();
    if (commit_from != nullptr) *commit_from = fh.operations();
    publisher.commit("zorvane");
  }

  HtmlReportOptions options;
  BoardFiles board_files;
  DirListings listings;
  testkit::TempDir dir;
  char old_cwd[4096];
  FaultHost fh{real_host()};
  ScopedHost scope{&fh};
};

// Every operation of a page that replaces yesterday's, its run's commit
// included, failed in turn: the run ends at the operation's own site, and
// yesterday's page stays whole unless the new one was renamed over it, with
// no temporary beside it. Only the run's listings' look at the folder (told
// of the temporary and of the page to be put in place) may fail unharmed.
TEST_F(HtmlReportPage, EachFailedOperationIsFatalAtItsSiteAndLeavesTheOldPage) {
  run_page();
  const std::string page = testkit::read_file(dir.at("page.html"));
  ASSERT_TRUE(page.starts_with("<!DOCTYPE html>\n") && page.ends_with("</html>\n"));
  EXPECT_NE(page.find("1990-10-26 at 04:30:00 (UTC+01:00)"), std::string::npos);
  EXPECT_EQ(fh.captured, "") << "nothing reaches the screen";
  const std::string yesterday = "yesterday's page";
  testkit::write_file(dir.at("page.html"), yesterday);
  const long start = fh.operations();
  long commit_from = 0;
  run_page(&commit_from);
  const std::vector<LoggedOp> ops(fh.log().begin() + start, fh.log().end());
  const size_t commit = static_cast<size_t>(commit_from - start);
  // The time of the run, the page created (what it and its folder are
  // noted), its head and two reports (each with today's date) written, then
  // its end; it gets the old page's permission bits and is closed. The
  // commit checks it and its folder, renames it over the old page and
  // looks at what bears its name then.
  ASSERT_EQ(ops[0].op, HostOp::kClock);
  size_t created = 0;
  while (created < ops.size() && ops[created].op != HostOp::kOpenWrite) ++created;
  while (created < ops.size() && ops[created].op != HostOp::kFstat) ++created;
  ++created;
  ASSERT_LT(created, commit);
  ASSERT_EQ(ops[created].op, HostOp::kStat);
  size_t renamed = commit;
  while (renamed < ops.size() && ops[renamed].op != HostOp::kRename) ++renamed;
  ASSERT_LT(renamed + 1, ops.size());
  ASSERT_EQ(ops[renamed + 1].op, HostOp::kStat);
  size_t finished = commit;
  while (finished > created && ops[finished].op != HostOp::kWrite) --finished;
  ASSERT_GE(finished, created + 4);
  ASSERT_EQ(ops[finished + 1].op, HostOp::kChmod);
  ASSERT_EQ(ops[commit].op, HostOp::kStat);
  for (size_t k = 0; k < ops.size(); ++k) {
    const HostOp op = ops[k].op;
    const std::string label = "operation " + std::to_string(k + 1) + " (" + host_op_name(op) + " " +
                              ops[k].path + ")";
    testkit::write_file(dir.at("page.html"), yesterday);
    fh.fail_at(fh.operations() + static_cast<long>(k) + 1, EIO);
    if (op == HostOp::kStat && ops[k].path == "." && k < commit && k != created) {
      EXPECT_NO_THROW(run_page()) << label;
      EXPECT_EQ(testkit::read_file(dir.at("page.html")), page) << label;
    } else {
      Site want = Site::kHtmlWrite;
      int number = 162;
      if (k <= created) want = Site::kHtmlCreate;
      if (k >= finished) want = Site::kHtmlFinish;
      if (op == HostOp::kClock) want = k == 0 ? Site::kHtmlClock : Site::kReportDate;
      if (k >= commit) {
        // A page or folder that cannot be looked at before the rename is no
        // longer known to be the run's; the look once renamed fails as placing does.
        const bool checked = op == HostOp::kStat && k < renamed;
        want = checked ? Site::kCommitCheck : k < renamed ? Site::kCommitSync : Site::kCommitPlace;
        if (checked) number = 5;
      }
      try {
        run_page();
        ADD_FAILURE() << "no fatal end at " << label;
      } catch (const RunEnd& end) {
        EXPECT_EQ(end.kind, RunEnd::Kind::kFatal) << label;
        EXPECT_EQ(end.error.number, number) << label;
        EXPECT_EQ(end.site, want) << label;
      }
      // Only a failure to look at the renamed page or to make the rename
      // durable comes after the new page is in place.
      EXPECT_EQ(testkit::read_file(dir.at("page.html")), k > renamed ? page : yesterday) << label;
    }
    EXPECT_TRUE(fh.injected()) << label;
    EXPECT_EQ(testkit::list_dir(dir.path()), std::vector<std::string>{"page.html"}) << label;
  }
}

// A page the run finds to be one of the board's files is never written.
TEST_F(HtmlReportPage, ABoardFileGetsNoPage) {
  testkit::write_file(dir.at("page.html"), "a board file");
  HostStat st;
  ASSERT_EQ(real_host().stat(dir.at("page.html"), &st), 0);
  board_files.add({st.device, st.inode});
  run_page();
  EXPECT_EQ(testkit::read_file(dir.at("page.html")), "a board file");
  EXPECT_EQ(testkit::list_dir(dir.path()), std::vector<std::string>{"page.html"});
  EXPECT_NE(fh.captured_err.find("zorvane: warning: no web page written: page.html ("), std::string::npos)
      << fh.captured_err;
}

}  // namespace
}  // namespace zorvane
