#include "report/ansi_report.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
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

// The sequences of the colour code table, spelled out here on their own.
const std::string kRd = "\x1b[0;31m";
const std::string kIv = "\x1b[7m";
const std::string kWh = "\x1b[1;37m";
const std::string kLc = "\x1b[1;36m";
const std::string kYe = "\x1b[1;33m";
const std::string kBl = "\x1b[0;34m";
const std::string kNo = "\x1b[0m";

TEST(AnsiLine, CodesBecomeSequencesAndTheTextsControlBytesQuestionMarks) {
  struct Case {
    const char* label;
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"each code of the table", "\\RDa\\IVb\\WHc\\LCd\\YEe\\BLf\\NOg",
       kRd + "a" + kIv + "b" + kWh + "c" + kLc + "d" + kYe + "e" + kBl + "f" + kNo + "g"},
      {"codes back to back", "\\RD\\IV\\WHx", kRd + kIv + kWh + "x"},
      {"a code not in the table is removed", "a\\GRb\\XXc", "abc"},
      {"codes are upper case", "a\\rdb\\Noc", "abc"},
      {"a backslash takes the two bytes after it", "\\\\RDx", "Dx"},
      {"a cut code at the end of the line", "ab\\R", "ab"},
      {"a lone backslash at the end", "ab\\", "ab"},
      {"a code of control bytes is removed as a code", "\\\x1b\x01x", "x"},
      {"an ESC sequence of the text", "\x1b[5mblink\x1b]0;title\x07", "?[5mblink?]0;title?"},
      {"NUL, TAB, CR, LF, Ctrl-Z, DEL", std::string("a\0b\tc\rd\ne\x1a" "f\x7fg", 13), "a?b?c?d?e?f?g"},
      {"every byte of 0x01-0x1F", std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f"
                                              "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f"),
       std::string(31, '?')},
      {"CP437 bytes are kept", "\x80\x82\x9b\xb0\xc9\xe1\xfe\xff", "\x80\x82\x9b\xb0\xc9\xe1\xfe\xff"},
      {"printable ASCII is kept", " ~!@#$%^&*()_+{}|:\"<>?[];',./`", " ~!@#$%^&*()_+{}|:\"<>?[];',./`"},
      {"an empty line", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ansi_line(c.in), c.out) << c.label;
}

RankedEntry entry(const std::string& name, uint16_t len, uint32_t dls, DateRec date, const std::string& desc) {
  RankedEntry e;
  e.name.assign(name);
  e.len = len;
  e.dls = int3_from_u24(dls);
  e.date = date;
  e.desc.assign(desc);
  return e;
}

// The example board's area UPLOADS, as the worked example of a per-area
// report has it.
AreaResult uploads() {
  AreaResult r;
  r.name = "UPLOADS";
  r.description = "New uploads";
  r.last_date = "10-19-90";
  r.table.names[r.table.num++] = entry("FILE1.ZIP", 2, 42, {90, 10, 1}, "First example file");
  r.table.names[r.table.num++] = entry("FILE2.ARC", 1000, 7, {90, 9, 15}, "Second example file");
  return r;
}

// Each report here is written on 26 October 1990 in a temporary current
// directory, with standard output captured.
class AnsiReportFile : public ::testing::Test {
 protected:
  void SetUp() override {
    fh.capture_stdout = true;
    fh.fixed_today = {1990, 10, 26};
    options.look.sysname = "EXAMPLE BOARD";
    options.ext = "ANS";
    options.prog_name = "zorvane";
    ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(chdir(old_cwd), 0); }

  AnsiReportOptions options;
  BoardFiles board_files;
  DirListings listings;
  Publisher publisher{60, 0};  // the file system synced at the commit, whatever the number of files
  testkit::TempDir dir;
  char old_cwd[4096];
  FaultHost fh{real_host()};
  ScopedHost scope{&fh};
};

TEST_F(AnsiReportFile, TheWorkedExampleInColour) {
  testkit::write_file(dir.at("UPLOADS.ANS"), std::string(5000, 'o'));  // replaced whole
  AnsiReport sink(options, board_files, listings, publisher);
  sink.area(uploads());
  const std::string want = testkit::crlf_lines({
                               "",
                               "",
                               "                                  " + kYe + "New uploads" + kNo,
                               "",
                               "     " + kLc + "Top " + kRd + "10" + kLc + " Downloads for " + kRd + "EXAMPLE BOARD" +
                                   kNo + kLc + " (UPLOADS) from " + kRd + "10-19-90" + kLc + " to " + kRd +
                                   "10-26-90" + kNo,
                               "",
                               kLc + "No." + kWh + "  Filename" + kLc + "     Size " + kWh + "D/Ls" + kLc + "  Date" +
                                   kWh + "      Description",
                               kBl + std::string(75, '-'),
                               kWh + "  1 FILE1.ZIP      0.3K  42  10-01-90  First example file",
                               kLc + "  2 FILE2.ARC    125.0K   7  09-15-90  Second example file",
                               "",
                               kBl + std::string(79, '='),
                               "",
                           }) +
                           kNo;
  sink.finish();
  EXPECT_EQ(testkit::read_file(dir.at("UPLOADS.ANS")), std::string(5000, 'o')) << "put in place only by the commit";
  publisher.commit("zorvane");
  EXPECT_EQ(testkit::read_file(dir.at("UPLOADS.ANS")), want);
  EXPECT_EQ(fh.captured, "") << "nothing reaches the screen";
  EXPECT_EQ(testkit::list_dir(dir.path()), std::vector<std::string>{"UPLOADS.ANS"});
}

TEST_F(AnsiReportFile, TwoReportsInOneFileAreNamedAndTheLaterStays) {
  AnsiReport sink(options, board_files, listings, publisher);
  AreaResult area = uploads();
  area.name = kGlobalName;  // an area called as the global report is
  sink.area(area);
  AreaResult global;
  global.name = kGlobalName;
  sink.global(global);
  sink.finish();
  publisher.commit("zorvane");
  // The file's host path between the parentheses, as the host writes it.
  const std::string& err = fh.captured_err;
  EXPECT_TRUE(err.starts_with("zorvane: warning: reports Global and Global both go to Global.ANS (") &&
              err.ends_with("Global.ANS); the later replaces the earlier\n") && err.find('\n') == err.size() - 1)
      << err;
  const std::string file = testkit::read_file(dir.at("Global.ANS"));
  EXPECT_EQ(file.find("FILE1.ZIP"), std::string::npos) << "the area's report was replaced";
  EXPECT_NE(file.find("(Global) as of"), std::string::npos) << file;
  EXPECT_EQ(testkit::list_dir(dir.path()), std::vector<std::string>{"Global.ANS"}) << "the earlier one's temporary is left";
}

// On DOS and Windows such a file would be the device (the console, a
// port), in any folder: the report gets no file, on every host alike.
TEST_F(AnsiReportFile, AnAreaNamedAsADosDeviceGetsNoFile) {
  for (const char* name : {"CON", "nul", "Aux", "PRN", "COM1", "LPT9", "con.X"}) {
    fh.captured_err.clear();
    AnsiReport sink(options, board_files, listings, publisher);
    AreaResult r = uploads();
    r.name = name;
    sink.area(r);
    EXPECT_EQ(fh.captured_err, "zorvane: warning: area " + std::string(name) +
                                   ": no ANSI report file written: its name is a DOS device's (CON, NUL, AUX, PRN, "
                                   "COM1 to COM9, LPT1 to LPT9), so that the file would be the device, not a file\n");
    EXPECT_FALSE(testkit::file_exists(dir.at(std::string(name) + ".ANS"))) << name;
  }
  EXPECT_EQ(testkit::list_dir(dir.path()), std::vector<std::string>{});
}

TEST_F(AnsiReportFile, AFileThatCannotBeCreatedIsFatal) {
  ASSERT_TRUE(std::filesystem::create_directory(dir.at("UPLOADS.ANS")));
  AnsiReport sink(options, board_files, listings, publisher);
  try {
    sink.area(uploads());
    FAIL() << "no fatal end";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.kind, RunEnd::Kind::kFatal);
    EXPECT_EQ(end.error.number, 5);
    EXPECT_EQ(end.site, Site::kAnsiCreate);
  }
  EXPECT_EQ(fh.captured, "");
}

// A file's identity on the host: which file a name stands for.
FileIdentity identity_of(const std::string& path) {
  HostStat st;
  EXPECT_EQ(real_host().stat(path, &st), 0) << path;
  return {st.device, st.inode};
}

// Every operation of a report that replaces yesterday's file, its run's
// commit included, failed in turn: the run ends at the operation's own site,
// and, when it failed before the file was renamed, the board still shows the
// old file, with no temporary beside it once the run has let go of its files.
TEST_F(AnsiReportFile, EachFailedOperationIsFatalAtItsSiteAndLeavesTheOldFile) {
  // One run: the report and the commit at its end, with a publisher of its own.
  auto run = [&](long* commit_from) {
    Publisher run_publisher(60, 0);  // the file system synced at the commit
    AnsiReport sink(options, board_files, listings, run_publisher);
    sink.area(uploads());
    sink.finish();
    if (commit_from != nullptr) *commit_from = fh.operations();
    run_publisher.commit("zorvane");
  };
  run(nullptr);
  const std::string old_file = testkit::read_file(dir.at("UPLOADS.ANS"));
  const long start = fh.operations();
  long commit_from = 0;
  run(&commit_from);
  const std::vector<LoggedOp> ops(fh.log().begin() + start, fh.log().end());
  const size_t commit = static_cast<size_t>(commit_from - start);
  // The file is created (and what it and its folder are noted), its 13
  // lines written at once and then its last sequence; it gets the old file's permission bits (and, where no file
  // system can be synced at once, reaches the disk) and is closed. The
  // commit checks the new file and its folder, makes the new file reach the
  // disk, renames it over the old one, looks at what bears its name then
  // and makes the rename durable.
  long created = 0;
  while (created < static_cast<long>(ops.size()) && ops[static_cast<size_t>(created)].op != HostOp::kOpenWrite) {
    ++created;
  }
  ASSERT_LT(created, static_cast<long>(ops.size()));
  // What the new file and its folder are is noted as it is made, for the commit's check.
  ASSERT_EQ(ops[static_cast<size_t>(created) + 1].op, HostOp::kFstat);
  ASSERT_EQ(ops[static_cast<size_t>(created) + 2].op, HostOp::kStat);
  created += 2;
  const bool syncs_file_system = real_host().syncs_file_systems();
  std::vector<HostOp> end = {HostOp::kWrite, HostOp::kChmod};
  if (!syncs_file_system) end.push_back(HostOp::kFsync);
  end.push_back(HostOp::kClose);
  std::vector<HostOp> committed = {HostOp::kStat, HostOp::kStat};
  if (syncs_file_system) committed.push_back(HostOp::kFsync);
  committed.push_back(HostOp::kRename);
  committed.push_back(HostOp::kStat);  // what bears the name afterwards is the run's file
  committed.push_back(HostOp::kFsync);
  ASSERT_GE(commit, end.size());
  std::vector<HostOp> got_end, got_committed;
  for (size_t k = commit - end.size(); k < ops.size(); ++k) (k < commit ? got_end : got_committed).push_back(ops[k].op);
  ASSERT_EQ(got_end, end);
  ASSERT_EQ(got_committed, committed);
  const size_t renamed = ops.size() - 3;  // the rename, before the look and the folder's sync

  for (size_t k = 0; k < ops.size(); ++k) {
    const HostOp op = ops[k].op;
    Site want = Site::kAnsiWrite;
    int number = 162;
    if (static_cast<long>(k) <= created) want = Site::kAnsiCreate;
    if (k >= commit - end.size()) want = Site::kAnsiFinish;
    if (op == HostOp::kClock) want = Site::kReportDate;
    if (k >= commit) {
      // A file or folder that cannot be looked at before the rename is no
      // longer known to be the run's; the look once renamed fails as placing does.
      const bool checked = op == HostOp::kStat && k < renamed;
      want = checked ? Site::kCommitCheck : k < renamed ? Site::kCommitSync : Site::kCommitPlace;
      if (checked) number = 5;
    }
    const std::string label = "operation " + std::to_string(k + 1) + " (" + host_op_name(op) + ")";
    const FileIdentity before = identity_of(dir.at("UPLOADS.ANS"));
    fh.fail_at(fh.operations() + static_cast<long>(k) + 1, EIO);
    try {
      run(nullptr);
      ADD_FAILURE() << "no fatal end at " << label;
    } catch (const RunEnd& end) {
      EXPECT_EQ(end.kind, RunEnd::Kind::kFatal) << label;
      EXPECT_EQ(end.error.number, number) << label;
      EXPECT_EQ(end.site, want) << label;
    }
    EXPECT_TRUE(fh.injected()) << label;
    EXPECT_EQ(testkit::read_file(dir.at("UPLOADS.ANS")), old_file) << label;
    // Only a failure to look at the renamed file or to make the rename
    // durable comes after the new file is in place.
    if (k > renamed) {
      EXPECT_NE(identity_of(dir.at("UPLOADS.ANS")), before) << label << ": the new file is not in place";
    } else {
      EXPECT_EQ(identity_of(dir.at("UPLOADS.ANS")), before) << label << ": the old file was replaced";
    }
    EXPECT_EQ(testkit::list_dir(dir.path()), std::vector<std::string>{"UPLOADS.ANS"}) << label;
  }
}

}  // namespace
}  // namespace zorvane
