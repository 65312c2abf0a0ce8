#include "report/json_report.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "base/board_files.h"
#include "base/run_end.h"
#include "dos/path_resolver.h"
#include "dos/publisher.h"
#include "tests/support/fault_host.h"
#include "tests/support/testkit.h"

namespace zorvane {
namespace {

// The board's bytes as JSON strings: printable ASCII as it is (quotes and
// backslashes escaped), CP437 as UTF-8, control bytes as \u00XX (also those
// JSON has short escapes for), colour codes gone.
TEST(JsonReport, BoardTextsBecomeJsonStrings) {
  struct Case {
    std::string in;
    std::string want;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"Doom <II> & \"more\" 'x'", R"("Doom <II> & \"more\" 'x'")"},
      {"\\YEyellow\\NO text", R"("yellow text")"},
      {"a/b", R"("a/b")"},
      {"tab\there\nnew\rcr\bbs\ffeed", R"("tab\u0009here\u000anew\u000dcr\u0008bs\u000cfeed")"},
      {std::string("\x1b[31mred\x00\x7F", 10), R"("\u001b[31mred\u0000\u007f")"},
      {"\x80\xB0\xE1\xFF", "\"\xC3\x87\xE2\x96\x91\xC3\x9F\xC2\xA0\""},  // Ç ░ ß and the no-break space
      {"\x01\"\x02", R"("\u0001\"\u0002")"},
      {"end\\", R"("end")"},  // a backslash at the end goes as strip_color takes it
  };
  for (const Case& c : cases) EXPECT_EQ(json_text(c.in), c.want) << c.in;
  // A path keeps its backslashes.
  EXPECT_EQ(json_string("C:\\FILES\\GAMES\\GAMES.DIR"), R"("C:\\FILES\\GAMES\\GAMES.DIR")");
}

TEST(JsonReport, StoredDatesAreCalendarDatesOnlyWhenReal) {
  struct Case {
    DateRec stored;
    std::string want;  // "" for none
  };
  const Case cases[] = {
      {{94, 7, 19}, "1994-07-19"}, {{100, 2, 29}, "2000-02-29"}, {{0, 2, 29}, ""},  // 1900 had no 29th
      {{96, 2, 29}, "1996-02-29"}, {{97, 2, 29}, ""},           {{90, 4, 31}, ""},
      {{90, 12, 31}, "1990-12-31"}, {{90, 13, 1}, ""},          {{90, 0, 1}, ""},
      {{90, 1, 0}, ""},             {{0, 0, 0}, ""},            {{255, 1, 1}, "2155-01-01"},
  };
  for (const Case& c : cases) {
    std::optional<CalendarDate> got = calendar_date(c.stored);
    std::string text = got ? iso_date(got->year, got->month, got->day) : "";
    EXPECT_EQ(text, c.want) << int{c.stored.year} << "-" << int{c.stored.month} << "-" << int{c.stored.day};
  }
}

TEST(JsonReport, TheRunsTimeCarriesItsDistanceFromUtc) {
  EXPECT_EQ(iso_date_time({{2026, 12, 25}, 4, 30, 0, 60}), "2026-12-25T04:30:00+01:00");
  EXPECT_EQ(iso_date_time({{2027, 1, 2}, 23, 5, 9, 0}), "2027-01-02T23:05:09+00:00");
  EXPECT_EQ(iso_date_time({{1999, 7, 4}, 0, 0, 59, -570}), "1999-07-04T00:00:59-09:30");
  EXPECT_EQ(iso_date_time({{2026, 3, 1}, 12, 0, 0, 345}), "2026-03-01T12:00:00+05:45");
}

RankedEntry entry(const std::string& name, uint16_t len, uint32_t dls, DateRec date, const std::string& desc) {
  RankedEntry e;
  e.name.assign(name);
  e.len = len;
  e.dls = int3_from_u24(dls);
  e.date = date;
  e.desc.assign(desc);
  e.area.assign("UPLOADS");
  return e;
}

// The area UPLOADS of the worked example, in history mode since 19 October 1990.
AreaResult uploads() {
  AreaResult r;
  r.name = "UPLOADS";
  r.description = "New uploads";
  r.dir_dos_path = "C:\\BBS\\UPLOADS\\UPLOADS.DIR";
  r.last_date = "10-19-90";
  r.has_since = true;
  r.since = {1990, 10, 19};
  r.table.names[r.table.num++] = entry("FILE1.ZIP", 2, 42, {90, 10, 1}, "First example file");
  r.table.names[r.table.num++] = entry("FILE2.ARC", 1000, 7, {90, 9, 15}, "Second example file");
  r.totals = {3, 49, 130304};
  return r;
}

AreaResult global_result() {
  AreaResult r;
  r.name = kGlobalName;
  return r;
}

// The document of one history run of the worked example, as the option's
// description lays it out.
const std::string kUploadsDocument = R"({
  "generator": {"name": "zorvane", "version": "1.0.0"},
  "board": "EXAMPLE BOARD",
  "generated": "1990-10-26T04:30:00+01:00",
  "mode": "since-last-run",
  "count": 10,
  "reports": [
    {
      "name": "UPLOADS",
      "description": "New uploads",
      "area_dir": "C:\\BBS\\UPLOADS\\UPLOADS.DIR",
      "period": {"from": "1990-10-19", "to": "1990-10-26"},
      "totals": {"files": 3, "downloads": 49, "bytes": 130304},
      "entries": [
        {"rank": 1, "name": "FILE1.ZIP", "size_bytes": 256, "size": "0.3K", "downloads": 42, "date": "1990-10-01", "date_text": "10-01-90", "description": "First example file", "offline": false, "area": "UPLOADS"},
        {"rank": 2, "name": "FILE2.ARC", "size_bytes": 128000, "size": "125.0K", "downloads": 7, "date": "1990-09-15", "date_text": "09-15-90", "description": "Second example file", "offline": false, "area": "UPLOADS"}
      ]
    },
    {
      "name": "Global",
      "description": null,
      "area_dir": null,
      "period": {"from": null, "to": "1990-10-26"},
      "totals": {"files": 0, "downloads": 0, "bytes": 0},
      "entries": []
    }
  ]
}
)";

// Each document here is written on 26 October 1990 at 04:30 (UTC+1) as
// TOP.JSON in a temporary current directory, with standard output captured.
class JsonReportFile : public ::testing::Test {
 protected:
  void SetUp() override {
    fh.capture_stdout = true;
    fh.fixed_today = {1990, 10, 26};
    options.file = "TOP.JSON";
    options.board = "EXAMPLE BOARD";
    options.all_time = false;
    options.prog_name = "zorvane";
    ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(chdir(old_cwd), 0); }

  void whole_run(JsonReport& sink) {
    sink.begin_run();
    sink.area(uploads());
    sink.global(global_result());
    sink.finish();
  }
  FileIdentity identity(const std::string& path) {
    HostStat st;
    EXPECT_EQ(real_host().stat(path, &st), 0) << path;
    return {st.device, st.inode};
  }

  JsonReportOptions options;
  BoardFiles board_files;
  DirListings listings;
  Publisher publisher{60, 0};  // the file system synced at the commit, whatever the number of files
  testkit::TempDir dir;
  char old_cwd[4096];
  FaultHost fh{real_host()};
  ScopedHost scope{&fh};
};

TEST_F(JsonReportFile, TheWorkedExampleAsADocument) {
  testkit::write_file(dir.at("TOP.JSON"), std::string(5000, 'o'));  // replaced whole
  JsonReport sink(options, board_files, listings, publisher);
  sink.begin_run();
  sink.area(uploads());
  EXPECT_EQ(testkit::read_file(dir.at("TOP.JSON")), std::string(5000, 'o')) << "published only at the end";
  sink.global(global_result());
  sink.finish();
  EXPECT_EQ(testkit::read_file(dir.at("TOP.JSON")), std::string(5000, 'o')) << "put in place only by the commit";
  publisher.commit("zorvane");
  EXPECT_EQ(testkit::read_file(dir.at("TOP.JSON")), kUploadsDocument);
  EXPECT_EQ(fh.captured, "") << "nothing reaches the screen";
  EXPECT_EQ(fh.captured_err, "");
  EXPECT_EQ(testkit::list_dir(dir.path()), std::vector<std::string>{"TOP.JSON"});
}

TEST_F(JsonReportFile, ARunWithoutReportsHasAnEmptyList) {
  options.all_time = true;
  options.count = 100;
  JsonReport sink(options, board_files, listings, publisher);
  sink.begin_run();
  sink.finish();
  publisher.commit("zorvane");
  EXPECT_EQ(testkit::read_file(dir.at("TOP.JSON")), R"({
  "generator": {"name": "zorvane", "version": "1.0.0"},
  "board": "EXAMPLE BOARD",
  "generated": "1990-10-26T04:30:00+01:00",
  "mode": "all-time",
  "count": 100,
  "reports": []
}
)");
}

// One of the board's own files is never the document: refused with a
// warning when the run starts, and fatal when the run has only read it since.
TEST_F(JsonReportFile, TheBoardsOwnFilesAreNeverTheDocument) {
  testkit::write_file(dir.at("TOP.JSON"), "board file");
  board_files.add(identity(dir.at("TOP.JSON")));
  {
    JsonReport sink(options, board_files, listings, publisher);
    whole_run(sink);
    publisher.commit("zorvane");
  }
  EXPECT_EQ(testkit::read_file(dir.at("TOP.JSON")), "board file");
  // The file's host path between the parentheses, as the host writes it.
  const std::string& err = fh.captured_err;
  EXPECT_TRUE(err.starts_with("zorvane: warning: no JSON file written: TOP.JSON (") &&
              err.ends_with("TOP.JSON) is one of the board's own files\n") && err.find('\n') == err.size() - 1)
      << err;
  EXPECT_EQ(testkit::list_dir(dir.path()), std::vector<std::string>{"TOP.JSON"});

  BoardFiles none;
  JsonReport late(options, none, listings, publisher);
  late.begin_run();
  late.area(uploads());
  none.add(identity(dir.at("TOP.JSON")));  // read by the run after the document was begun
  try {
    late.finish();
    ADD_FAILURE() << "no fatal end";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.kind, RunEnd::Kind::kFatal);
    EXPECT_EQ(end.error.number, 5);
    EXPECT_EQ(end.site, Site::kJsonFinish);
    EXPECT_TRUE(end.detail.ends_with("TOP.JSON is one of the board's own files; it is not replaced")) << end.detail;
  }
  EXPECT_EQ(testkit::read_file(dir.at("TOP.JSON")), "board file");
  EXPECT_EQ(testkit::list_dir(dir.path()), std::vector<std::string>{"TOP.JSON"});
}

// Every operation of a run that replaces yesterday's document, its commit
// included, failed in turn: the run ends at the operation's own site, and
// the old document stays in place, whole, unless the new one was renamed
// over it, with no temporary beside it once the run has let go of its files.
TEST_F(JsonReportFile, EachFailedOperationIsFatalAtItsSiteAndLeavesTheOldDocument) {
  // One run with a publisher of its own; *commit_from, when given, is the
  // number of operations done before its commit.
  auto run = [&](long* commit_from) {
    Publisher run_publisher(60, 0);  // the file system synced at the commit
    JsonReport sink(options, board_files, listings, run_publisher);
    whole_run(sink);
    if (commit_from != nullptr) *commit_from = fh.operations();
    run_publisher.commit("zorvane");
  };
  run(nullptr);
  const std::string old_file = testkit::read_file(dir.at("TOP.JSON"));
  ASSERT_EQ(old_file, kUploadsDocument);
  const long start = fh.operations();
  long commit_from = 0;
  run(&commit_from);
  const std::vector<LoggedOp> ops(fh.log().begin() + start, fh.log().end());
  const size_t commit = static_cast<size_t>(commit_from - start);
  // The file is created (what it and its folder are noted), the local time
  // read, the head written; each report reads today's date and is written;
  // the end is written, and the file gets the old one's permission bits and
  // is closed. The commit checks it and its folder, renames it over the
  // old one and looks at what bears its name then.
  size_t created = 0;
  while (created < ops.size() && ops[created].op != HostOp::kOpenWrite) ++created;
  while (created < ops.size() && ops[created].op != HostOp::kFstat) ++created;
  ++created;
  ASSERT_LT(created, commit);
  ASSERT_EQ(ops[created].op, HostOp::kStat);
  size_t finished = commit;
  while (finished > created && ops[finished].op != HostOp::kWrite) --finished;
  ASSERT_GE(finished, created + 3);
  ASSERT_EQ(ops[finished + 1].op, HostOp::kChmod);
  size_t renamed = commit;
  while (renamed < ops.size() && ops[renamed].op != HostOp::kRename) ++renamed;
  ASSERT_LT(renamed + 1, ops.size());
  ASSERT_EQ(ops[renamed + 1].op, HostOp::kStat);
  std::vector<std::string> clock_calls;
  for (const LoggedOp& op : ops) {
    if (op.op == HostOp::kClock) clock_calls.push_back(op.path);
  }
  EXPECT_EQ(clock_calls, (std::vector<std::string>{"local_now", "today", "today"}));

  for (size_t k = 0; k < ops.size(); ++k) {
    const HostOp op = ops[k].op;
    Site want = Site::kJsonWrite;
    int number = 162;
    if (k <= created) want = Site::kJsonCreate;
    if (op == HostOp::kClock) want = ops[k].path == "local_now" ? Site::kJsonClock : Site::kJsonDate;
    if (k > finished) want = Site::kJsonFinish;  // the end is written at the writes' own site
    if (k >= commit) {
      // A file or folder that cannot be looked at before the rename is no
      // longer known to be the run's; the look once renamed fails as placing does.
      const bool checked = op == HostOp::kStat && k < renamed;
      want = checked ? Site::kCommitCheck : k < renamed ? Site::kCommitSync : Site::kCommitPlace;
      if (checked) number = 5;
    }
    const std::string label = "operation " + std::to_string(k + 1) + " (" + host_op_name(op) + ")";
    const FileIdentity before = identity(dir.at("TOP.JSON"));
    fh.fail_at(fh.operations() + static_cast<long>(k) + 1, EIO);
    // What the run's listings look up about the folder (their "stat .") may
    // fail unnoticed: they only forget what they knew.
    if (op == HostOp::kStat && ops[k].path == "." && k < commit && k != created) {
      run(nullptr);
      EXPECT_TRUE(fh.injected()) << label;
      EXPECT_EQ(testkit::read_file(dir.at("TOP.JSON")), kUploadsDocument) << label;
      EXPECT_EQ(testkit::list_dir(dir.path()), std::vector<std::string>{"TOP.JSON"}) << label;
      continue;
    }
    try {
      run(nullptr);
      ADD_FAILURE() << "no fatal end at " << label;
    } catch (const RunEnd& end) {
      EXPECT_EQ(end.kind, RunEnd::Kind::kFatal) << label;
      EXPECT_EQ(end.error.number, number) << label;
      EXPECT_EQ(end.site, want) << label;
    }
    EXPECT_TRUE(fh.injected()) << label;
    EXPECT_EQ(testkit::read_file(dir.at("TOP.JSON")), old_file) << label;
    // Only a failure to look at the renamed document or to make the rename
    // durable comes after the new document is in place.
    if (k > renamed) {
      EXPECT_NE(identity(dir.at("TOP.JSON")), before) << label << ": the new document is not in place";
    } else {
      EXPECT_EQ(identity(dir.at("TOP.JSON")), before) << label << ": the old document was replaced";
    }
    EXPECT_EQ(testkit::list_dir(dir.path()), std::vector<std::string>{"TOP.JSON"}) << label;
  }
}

}  // namespace
}  // namespace zorvane
