#include "stats/area_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/run_end.h"
#include "base/area_result.h"
#include "base/board_files.h"
#include "dos/path_resolver.h"
#include "stats/history_index.h"
#include "tests/support/board.h"
#include "tests/support/fault_host.h"
#include "tests/support/host_wrapper.h"
#include "tests/support/testkit.h"

namespace zorvane {
namespace {

using testkit::FileSpec;
using testkit::SaveSpec;
using Ranked = std::vector<std::pair<std::string, int>>;

struct Outcome {
  bool fatal = false;
  int number = 0;
  Site site = Site::kNone;
  std::string out;                        // standard output
  std::string err;                        // standard error
  std::vector<LoggedOp> ops;              // every host operation, in order
  bool scanned = false;                   // the area was scanned (not skipped)
  AreaResult result;                      // what the scan returned
  long commit_from = 0;                   // operations before the commit (0: it was never reached)
};

// A host that cannot sync a whole file system: each new file is synced by
// itself as it is handed over, and each folder after its renames.
class PerFileSyncHost : public HostWrapper {
 public:
  using HostWrapper::HostWrapper;
  bool syncs_file_systems() override { return false; }
  int sync_file_system(const std::string&) override { return ENOSYS; }
};

class AreaScan : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit::make_dirs(board());
    start_run(/*history=*/true);
  }
  // A fresh run: starting values, then the mode. The scan itself is made
  // at the run's first area, with the settings as they are then.
  void start_run(bool history) {
    settings = ScanSettings();
    settings.prog_name = "zorvane";
    settings.all_time = !history;
    end_run();
    board_files_ = BoardFiles();
    listings_ = std::make_unique<DirListings>();
    publisher_ = std::make_unique<Publisher>(settings.lock_wait, 0);  // the file system synced at the commit
  }
  // The run's end however it came: what it held and did not put in place
  // (a successor) is let go of, as the unwinding of a fatal end does.
  void end_run() {
    scan_.reset();
    publisher_.reset();
  }
  BoardScan& run() {
    if (!scan_) scan_ = std::make_unique<BoardScan>(settings, board_files_, *listings_, *publisher_);
    return *scan_;
  }
  const RankingTable& global_table() { return run().global_result().table; }
  bool do_area(const std::string& path, const std::string& name, const std::string& desc, AreaResult* result) {
    return run().scan(AreaDef{path, name, desc}, result);
  }

  std::string board() const { return tmp_.at("BOARD"); }
  std::string file(const std::string& name) const { return board() + "/" + name; }

  // Scans one area with today fixed at 12-22-26; `fail_at` makes that host
  // operation fail with EIO.
  Outcome scan(const std::string& name, const std::string& path = "", long fail_at = 0,
               std::function<void(long, HostOp)> before_op = nullptr) {
    FaultHost fh(real_host());
    fh.before_op = std::move(before_op);
    fh.capture_stdout = true;
    fh.fixed_today = HostDate{2026, 12, 22};
    if (fail_at > 0) fh.fail_at(fail_at, EIO);
    Outcome o;
    {
      ScopedHost scope(&fh);
      try {
        o.scanned = do_area(path.empty() ? board() : path, name, "Test area", &o.result);
        // Each scan stands for a run of its own here: its history is put in place.
        o.commit_from = fh.operations();
        publisher_->commit("zorvane");
      } catch (const RunEnd& end) {
        o.fatal = end.kind == RunEnd::Kind::kFatal;
        o.number = end.error.number;
        o.site = end.site;
      }
    }
    o.out = fh.captured;
    o.err = fh.captured_err;
    o.ops = fh.log();
    return o;
  }

  static Ranked ranked(const RankingTable& r) {
    Ranked out;
    for (int i = 0; i < r.num; ++i) out.emplace_back(r.names[i].name.str(), int3_value(r.names[i].dls));
    return out;
  }

  ScanSettings settings;
  testkit::TempDir tmp_;
  std::unique_ptr<BoardScan> scan_;
  BoardFiles board_files_;
  std::unique_ptr<DirListings> listings_;
  std::unique_ptr<Publisher> publisher_;
};

// The ranking of a history-mode scan as a front-to-back lookup gives it:
// each active entry's counter less the counter of the first record of its
// name (the full counter when there is none), at least 0; the highest
// first, the entry found first first among equal counts, none of 0, at
// most COUNT (10).
Ranked literal_ranking(const std::vector<FileSpec>& files, const std::vector<SaveSpec>& records) {
  Ranked all;
  for (const FileSpec& f : files) {
    if (!f.active) continue;
    int count = static_cast<int>(f.times);
    for (const SaveSpec& r : records) {
      if (r.name == f.name) {
        count = count > static_cast<int>(r.dls) ? count - static_cast<int>(r.dls) : 0;
        break;
      }
    }
    if (count > 0) all.emplace_back(f.name, count);
  }
  std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  if (all.size() > 10) all.resize(10);
  return all;
}

// Host seeks of a scan: the history file is rewound once for its index;
// indexing the area's names instead takes the .DIR back to its first entry
// as well.
int seeks(const Outcome& o) {
  return static_cast<int>(std::count_if(o.ops.begin(), o.ops.end(), [](const LoggedOp& op) { return op.op == HostOp::kSeek; }));
}
constexpr int kByRecords = 1;
constexpr int kByNames = 2;

TEST_F(AreaScan, ResultsNameTheAreaAndCarryItsTotals) {
  start_run(false);
  settings.area_tables = true;
  testkit::write_file(file("A.DIR"), testkit::dir_bytes({{"BIG.ZIP", "big", 7, 65535},
                                                         {"OFF.ZIP", "inactive", 50, 8, 90, 1, 1, false},
                                                         {"NONE.ZIP", "never fetched", 0, 1}}));
  testkit::write_file(file("B.DIR"), testkit::dir_bytes({{"SMALL.ZIP", "small", 9, 3}}));
  Outcome a = scan("A");
  ASSERT_TRUE(a.scanned);
  EXPECT_EQ(a.result.name, "A");
  EXPECT_EQ(a.result.description, "Test area");
  EXPECT_EQ(a.result.dir_host_path, file("A.DIR"));
  EXPECT_EQ(a.result.last_date, "");
  EXPECT_FALSE(a.result.has_since);
  // The inactive entry counts nowhere; the one never downloaded is read but not ranked.
  EXPECT_EQ(a.result.totals.files, 2u);
  EXPECT_EQ(a.result.totals.downloads, 7u);
  EXPECT_EQ(a.result.totals.bytes, 65536u * 128);
  ASSERT_EQ(a.result.table.num, 1);
  EXPECT_EQ(a.result.table.names[0].area.str(), "A");
  EXPECT_EQ(a.result.table.names[0].size_bytes(), 65535u * 128);
  Outcome b = scan("B");
  ASSERT_TRUE(b.scanned);
  EXPECT_EQ(b.result.totals.downloads, 9u);
  // The global result: the board's totals, each entry with its own area.
  const AreaResult& global = run().global_result();
  EXPECT_EQ(global.name, "Global");
  EXPECT_EQ(global.totals.files, 3u);
  EXPECT_EQ(global.totals.downloads, 16u);
  EXPECT_EQ(global.totals.bytes, (65536u + 3) * 128);
  ASSERT_EQ(global.table.num, 2);
  EXPECT_EQ(global.table.names[0].area.str(), "B");
  EXPECT_EQ(global.table.names[1].area.str(), "A");
}

TEST_F(AreaScan, TwoHistoryRunsCountTheDownloadsSinceTheFirst) {
  // First run: no history file, so every count is the full counter.
  testkit::write_file(file("A.DIR"), testkit::dir_bytes({{"GROW.ZIP", "grows", 10},
                                                         {"REUP.ZIP", "uploaded again", 10},
                                                         {"STALE.ZIP", "removed later", 8},
                                                         {"DUP.ZIP", "first of two", 4},
                                                         {"OFF.ZIP", "inactive", 50, 8, 90, 1, 1, false},
                                                         {"DUP.ZIP", "second of two", 1}}));
  settings.area_tables = true;
  Outcome first = scan("A");
  ASSERT_FALSE(first.fatal);
  EXPECT_EQ(ranked(global_table()),
            (Ranked{{"GROW.ZIP", 10}, {"REUP.ZIP", 10}, {"STALE.ZIP", 8}, {"DUP.ZIP", 4}, {"DUP.ZIP", 1}}));
  EXPECT_EQ(first.result.last_date, "");
  EXPECT_EQ(testkit::read_file(file("A.DLS")),
            testkit::dls_bytes({{"GROW.ZIP", 10}, {"REUP.ZIP", 10}, {"STALE.ZIP", 8}, {"DUP.ZIP", 4}, {"DUP.ZIP", 1}}));
  EXPECT_EQ(testkit::list_dir(board()), (std::vector<std::string>{"A.DIR", "A.DLS"}));

  // Second run: growth 10 -> 15, re-upload 10 -> 3, a new file, STALE gone,
  // both DUP entries against the first DUP record, OFF active again.
  testkit::set_mtime(file("A.DLS"), 1993, 11, 7);
  testkit::write_file(file("A.DIR"), testkit::dir_bytes({{"GROW.ZIP", "grows", 15},
                                                         {"REUP.ZIP", "uploaded again", 3},
                                                         {"DUP.ZIP", "first of two", 6},
                                                         {"NEW.ZIP", "new", 7},
                                                         {"DUP.ZIP", "second of two", 9},
                                                         {"OFF.ZIP", "active again", 50}}));
  start_run(true);
  settings.area_tables = true;
  Outcome second = scan("A");
  ASSERT_FALSE(second.fatal);
  EXPECT_EQ(ranked(global_table()),
            (Ranked{{"OFF.ZIP", 50}, {"NEW.ZIP", 7}, {"GROW.ZIP", 5}, {"DUP.ZIP", 5}, {"DUP.ZIP", 2}}));
  EXPECT_EQ(second.result.last_date, "11-07-93");
  // Six active entries of 1,024 bytes; 5 + 0 + 2 + 7 + 5 + 50 downloads since the first run.
  EXPECT_EQ(second.result.totals.files, 6u);
  EXPECT_EQ(second.result.totals.downloads, 69u);
  EXPECT_EQ(second.result.totals.bytes, 6u * 1024);
  EXPECT_EQ(testkit::read_file(file("A.DLS")),
            testkit::dls_bytes({{"GROW.ZIP", 15}, {"REUP.ZIP", 3}, {"DUP.ZIP", 6}, {"NEW.ZIP", 7},
                                {"DUP.ZIP", 9}, {"OFF.ZIP", 50}}));
  EXPECT_EQ(testkit::list_dir(board()), (std::vector<std::string>{"A.DIR", "A.DLS"}));

  // Third run with no download in between: nothing is ranked but the second
  // DUP.ZIP, which is again measured against the first DUP.ZIP record (6).
  std::string saved = testkit::read_file(file("A.DLS"));
  start_run(true);
  ASSERT_FALSE(scan("A").fatal);
  EXPECT_EQ(ranked(global_table()), (Ranked{{"DUP.ZIP", 3}}));
  EXPECT_EQ(testkit::read_file(file("A.DLS")), saved);
}

TEST_F(AreaScan, EmptyHistoryFileMatchesNothing) {
  testkit::write_file(file("A.DIR"), testkit::dir_bytes({{"X.ZIP", "x", 3}}));
  testkit::write_file(file("A.DLS"), "");
  testkit::set_mtime(file("A.DLS"), 2000, 1, 5);
  settings.area_tables = true;
  Outcome o = scan("A");
  ASSERT_FALSE(o.fatal);
  EXPECT_EQ(ranked(global_table()), (Ranked{{"X.ZIP", 3}}));
  EXPECT_EQ(o.result.last_date, "01-05-00");
  EXPECT_EQ(testkit::read_file(file("A.DLS")), testkit::dls_bytes({{"X.ZIP", 3}}));

  // An area with no active entry gets an empty history file.
  testkit::write_file(file("B.DIR"), testkit::dir_bytes({{"Y.ZIP", "y", 3, 8, 90, 1, 1, false}}));
  ASSERT_FALSE(scan("B").fatal);
  EXPECT_TRUE(testkit::file_exists(file("B.DLS")));
  EXPECT_EQ(testkit::read_file(file("B.DLS")), "");
}

TEST_F(AreaScan, AllTimeCountsTheCountersAndLeavesHistoryFilesAlone) {
  testkit::write_file(file("A.DIR"), testkit::dir_bytes({{"X.ZIP", "x", 12}, {"Y.ZIP", "y", 30}}));
  std::string old = testkit::dls_bytes({{"X.ZIP", 10}});
  testkit::write_file(file("A.DLS"), old);
  testkit::write_file(file("A.$$$"), "junk");
  start_run(/*history=*/false);
  settings.area_tables = true;
  Outcome o = scan("A");
  ASSERT_FALSE(o.fatal);
  EXPECT_EQ(ranked(global_table()), (Ranked{{"Y.ZIP", 30}, {"X.ZIP", 12}}));
  EXPECT_EQ(o.result.last_date, "");
  // One file opened (the .DIR), nothing created, renamed or erased.
  int opens = 0;
  for (const LoggedOp& l : o.ops) {
    if (l.op == HostOp::kOpenRead) ++opens;
    EXPECT_NE(l.op, HostOp::kOpenWrite) << l.path;
    EXPECT_NE(l.op, HostOp::kRename) << l.path;
    EXPECT_NE(l.op, HostOp::kUnlink) << l.path;
  }
  EXPECT_EQ(opens, 1);
  EXPECT_EQ(testkit::read_file(file("A.DLS")), old);
  EXPECT_EQ(testkit::read_file(file("A.$$$")), "junk");
}

TEST_F(AreaScan, EachAreaKeyIsScannedOnce) {
  testkit::write_file(file("A.DIR"), testkit::dir_bytes({{"X.ZIP", "x", 1}}));
  start_run(false);
  const std::string p = board();
  struct Call {
    std::string path, name;
    int ranked_after;  // entries in the global table after the call
  };
  const Call calls[] = {
      {p, "A", 1},
      {p, "A", 1},                                         // the same key
      {p + "\\", "A", 1},                                  // a final "\" gives the same key
      {p.substr(0, p.size() - 5) + "board", "A", 1},       // case differs: another key, but the same .DIR file
      {p, "a", 1},                                         // so does the name's case
      {p, "MISSING", 1},                                   // no .DIR: nothing, but the key is kept
  };
  for (const Call& c : calls) {
    ASSERT_FALSE(scan(c.name, c.path).fatal);
    EXPECT_EQ(global_table().num, c.ranked_after) << c.path << " " << c.name;
  }
  EXPECT_EQ(run().area_keys().size(), 4u);
  EXPECT_EQ(run().area_keys().count(p + "\\A"), 1u);

  testkit::write_file(file("MISSING.DIR"), testkit::dir_bytes({{"M.ZIP", "m", 1}}));
  ASSERT_FALSE(scan("MISSING").fatal);
  EXPECT_EQ(global_table().num, 1);
  testkit::write_file(file("B.DIR"), testkit::dir_bytes({{"B.ZIP", "b", 1}}));
  ASSERT_FALSE(scan("B").fatal);  // another file: scanned
  EXPECT_EQ(global_table().num, 2);

  // The guard has no capacity: after 150 other areas the first is still known.
  for (int i = 0; i < 150; ++i) scan("N" + std::to_string(i));
  ASSERT_FALSE(scan("A").fatal);
  EXPECT_EQ(global_table().num, 2);
  EXPECT_EQ(run().area_keys().size(), 155u);
}

TEST_F(AreaScan, NameFilterComparesExactly) {
  testkit::write_file(file("A.DIR"), testkit::dir_bytes({{"X.ZIP", "x", 1}}));
  start_run(false);
  settings.names = {"A"};
  ASSERT_FALSE(scan("a").fatal);
  EXPECT_EQ(global_table().num, 0);
  EXPECT_EQ(run().area_keys().size(), 0u);  // left out before the guard
  ASSERT_FALSE(scan("A").fatal);
  EXPECT_EQ(global_table().num, 1);
}

TEST_F(AreaScan, FaultAtTheRenameLeavesTheOldHistoryWhole) {
  const std::string dir = testkit::dir_bytes({{"X.ZIP", "x", 15}, {"Y.ZIP", "y", 4}});
  const std::string old = testkit::dls_bytes({{"X.ZIP", 10}, {"Y.ZIP", 1}});
  testkit::write_file(file("A.DIR"), dir);
  testkit::write_file(file("A.DLS"), old);

  // A clean scan of a copy of the area shows which operation the rename is.
  Outcome clean = scan("A");
  ASSERT_FALSE(clean.fatal);
  long rename_at = testkit::nth_op(clean.ops, HostOp::kRename);
  ASSERT_GT(rename_at, 0);

  testkit::write_file(file("A.DLS"), old);
  start_run(true);
  Outcome o = scan("A", "", rename_at);
  EXPECT_TRUE(o.fatal);
  EXPECT_EQ(o.number, 162);
  // The rename is the commit's, at the run's end.
  EXPECT_GT(rename_at, o.commit_from);
  EXPECT_EQ(o.site, Site::kCommitPlace);
  end_run();
  EXPECT_EQ(testkit::read_file(file("A.DLS")), old);
  EXPECT_EQ(testkit::list_dir(board()), (std::vector<std::string>{"A.DIR", "A.DLS"}));  // no successor left
}

// The successor reaches the disk and is closed before it replaces the
// history file, which the run's commit does after the scans: for an area
// with a history file and enough entries for several writes of the
// successor, and for one without a history file; on this host, which may
// sync the whole file system at once (once for both), and on one that syncs
// each file by itself.
TEST_F(AreaScan, SuccessorIsSyncedAndClosedBeforeItReplacesTheHistory) {
  std::vector<FileSpec> many;
  for (int i = 0; i < 5000; ++i) many.push_back({"F" + std::to_string(i) + ".ZIP", "f", 3});
  testkit::write_file(file("A.DIR"), testkit::dir_bytes(many));
  testkit::write_file(file("B.DIR"), testkit::dir_bytes({{"X.ZIP", "x", 4}}));
  for (const bool per_file : {false, true}) {
    SCOPED_TRACE(per_file ? "each file synced by itself" : "as the host syncs");
    const bool file_system = !per_file && real_host().syncs_file_systems();
    testkit::write_file(file("A.DLS"), testkit::dls_bytes({{"F0.ZIP", 1}}));
    std::remove(file("B.DLS").c_str());
    PerFileSyncHost per_file_host(real_host());
    FaultHost fh(per_file ? static_cast<Host&>(per_file_host) : real_host());
    fh.capture_stdout = true;
    fh.fixed_today = HostDate{2026, 12, 22};
    size_t commit = 0;
    {
      ScopedHost scope(&fh);
      start_run(true);
      { AreaResult r; do_area(board(), "A", "Many entries", &r); }
      { AreaResult r; do_area(board(), "B", "No history", &r); }
      commit = static_cast<size_t>(fh.operations());
      publisher_->commit("zorvane");
    }
    const std::vector<LoggedOp>& log = fh.log();
    size_t first_rename = log.size(), syncs_before_renames = 0;
    for (size_t i = commit; i < log.size(); ++i) {
      if (log[i].op == HostOp::kRename && first_rename == log.size()) first_rename = i;
      if (log[i].op == HostOp::kFsync && first_rename == log.size()) ++syncs_before_renames;
    }
    ASSERT_LT(first_rename, log.size()) << "nothing renamed at the commit";
    // One file system: synced once for both successors, before either is renamed.
    EXPECT_EQ(syncs_before_renames, file_system ? 1u : 0u);
    for (const std::string area : {"A", "B"}) {
      SCOPED_TRACE(area);
      const std::string successor = file(area + ".$$$");
      size_t open = log.size(), last_write = log.size(), sync = log.size(), close = log.size(), rename = log.size();
      int writes = 0;
      int syncs = 0;
      for (size_t i = 0; i < log.size(); ++i) {
        const LoggedOp& l = log[i];
        if (l.op == HostOp::kOpenWrite && l.path == successor) open = i;
        if (l.path != successor || open == log.size() || close < i) continue;
        if (l.op == HostOp::kWrite) ++writes, last_write = i;
        if (l.op == HostOp::kFsync) ++syncs, sync = i;
        if (l.op == HostOp::kClose) close = i;
      }
      for (size_t i = close; i < log.size() && rename == log.size(); ++i) {
        if (log[i].op == HostOp::kRename && log[i].path == successor) rename = i;
      }
      ASSERT_LT(open, log.size()) << "the successor is never created";
      ASSERT_LT(close, log.size()) << "the successor is never closed";
      ASSERT_LT(rename, log.size()) << "the successor never replaces the history file after its close";
      EXPECT_EQ(log[rename].to, file(area + ".DLS"));
      EXPECT_GE(rename, commit) << "the history file was replaced before the run's commit";
      EXPECT_GE(writes, area == "A" ? 2 : 1);
      EXPECT_LT(close, commit);
      if (!file_system) {
        EXPECT_EQ(syncs, 1);
        EXPECT_LT(last_write, sync);
        EXPECT_LT(sync, close);
      } else {
        EXPECT_EQ(syncs, 0) << "synced by itself where the file system is synced at once";
      }
      // The rename is made durable: something is synced after it.
      bool synced_after = false;
      for (size_t i = rename + 1; i < log.size(); ++i) synced_after = synced_after || log[i].op == HostOp::kFsync;
      EXPECT_TRUE(synced_after);
      const int fd = log[open].fd;
      for (size_t i = close + 1; i < log.size(); ++i) {
        EXPECT_FALSE(log[i].fd == fd && log[i].path == successor)
            << "operation " << i + 1 << " (" << host_op_name(log[i].op) << ") on the closed successor";
      }
    }
    EXPECT_EQ(testkit::read_file(file("B.DLS")), testkit::dls_bytes({{"X.ZIP", 4}}));
    EXPECT_FALSE(testkit::file_exists(file("A.$$$")));
    EXPECT_FALSE(testkit::file_exists(file("B.$$$")));
  }
}

// Whatever operation fails, the commit's included, the area has its whole
// old history file, or its whole new one once the commit has renamed it,
// and no successor once the run has let go of its files; every failure but
// a .DIR that cannot be opened ends the run, at the commit's own sites for
// the commit's operations.
TEST_F(AreaScan, EveryFaultLeavesOneWholeHistoryFile) {
  const std::string dir = testkit::dir_bytes({{"X.ZIP", "x", 15}, {"Y.ZIP", "y", 4}, {"Z.ZIP", "z", 2}});
  const std::string old = testkit::dls_bytes({{"X.ZIP", 10}, {"Y.ZIP", 1}});
  const std::string fresh = testkit::dls_bytes({{"X.ZIP", 15}, {"Y.ZIP", 4}, {"Z.ZIP", 2}});
  testkit::write_file(file("A.DIR"), dir);
  testkit::write_file(file("A.DLS"), old);
  const Outcome clean = scan("A");
  ASSERT_FALSE(clean.fatal);
  const long total = static_cast<long>(clean.ops.size());
  const long rename_at = testkit::nth_op(clean.ops, HostOp::kRename);
  ASSERT_GT(clean.commit_from, 5);
  ASSERT_GT(rename_at, clean.commit_from);
  for (long n = 1; n <= total; ++n) {
    const std::string label = "operation " + std::to_string(n) + " (" +
                              host_op_name(clean.ops[static_cast<size_t>(n - 1)].op) + ")";
    testkit::write_file(file("A.DLS"), old);
    start_run(true);
    Outcome o = scan("A", "", n);
    const int ranked_entries = global_table().num;
    end_run();
    std::string now = testkit::read_file(file("A.DLS"));
    EXPECT_EQ(testkit::list_dir(board()), (std::vector<std::string>{"A.DIR", "A.DLS"})) << label;
    if (o.fatal) {
      EXPECT_TRUE(now == (n > rename_at ? fresh : old)) << label;
      if (n > clean.commit_from) {
        const HostOp op = clean.ops[static_cast<size_t>(n - 1)].op;
        // A look before the rename is the commit's check; the one at what
        // bears the name once renamed fails as placing does.
        const Site want = op == HostOp::kStat && n < rename_at ? Site::kCommitCheck
                          : n < rename_at                      ? Site::kCommitSync
                                                               : Site::kCommitPlace;
        EXPECT_EQ(o.site, want) << label;
      } else {
        EXPECT_EQ(static_cast<uint32_t>(o.site) >> 16, 0x0202u) << label;
      }
    } else {
      // Only a .DIR that could not be opened passes silently.
      EXPECT_TRUE(now == fresh || ranked_entries == 0) << label;
      EXPECT_TRUE(now == fresh || now == old) << label;
    }
  }
}

TEST_F(AreaScan, UnreadableHistoryFileIsKeptAndEndsTheRun) {
  testkit::write_file(file("A.DIR"), testkit::dir_bytes({{"X.ZIP", "x", 15}}));
  testkit::make_dirs(file("A.DLS"));  // an entry of that name that cannot be opened
  testkit::write_file(file("A.DLS/KEEP"), "kept");
  Outcome o = scan("A");
  EXPECT_TRUE(o.fatal);
  EXPECT_EQ(o.number, 5);
  EXPECT_EQ(o.site, Site::kHistoryReplace);
  EXPECT_EQ(ranked(global_table()), (Ranked{{"X.ZIP", 15}}));  // no history: full counts
  EXPECT_EQ(testkit::read_file(file("A.DLS/KEEP")), "kept");
}

TEST_F(AreaScan, IncompleteHistoryRecordFailsOnlyWhenALookupReachesIt) {
  const std::string cut = testkit::dls_bytes({{"X.ZIP", 10}, {"Y.ZIP", 1}}) + "\x05Z.ZIP";
  struct Case {
    std::vector<FileSpec> files;
    bool fails;
  };
  const Case cases[] = {
      {{{"X.ZIP", "x", 15}, {"Y.ZIP", "y", 4}, {"Y.ZIP", "y", 5}}, false},  // every name matches
      {{{"X.ZIP", "x", 15}, {"Z.ZIP", "z", 4}}, true},                       // Z reads on into the cut record
      {{{"X.ZIP", "x", 15}, {"Z.ZIP", "z", 4, 8, 90, 1, 1, false}}, false},  // an inactive entry is not looked up
  };
  for (const Case& c : cases) {
    testkit::write_file(file("A.DIR"), testkit::dir_bytes(c.files));
    testkit::write_file(file("A.DLS"), cut);
    start_run(true);
    Outcome o = scan("A");
    EXPECT_EQ(o.fatal, c.fails) << c.files.back().name;
    if (c.fails) {
      EXPECT_EQ(o.number, 100);
      EXPECT_EQ(o.site, Site::kHistoryRead);
      EXPECT_EQ(testkit::read_file(file("A.DLS")), cut);
    } else {
      EXPECT_NE(testkit::read_file(file("A.DLS")), cut);
    }
  }
}

TEST_F(AreaScan, HistoryBeyondTheFormerIndexCapIsFound) {
  std::vector<SaveSpec> records;
  for (size_t i = 0; i < kHistoryIndexedAlways; ++i) records.push_back({"F" + std::to_string(i), 1});
  records.push_back({"X.ZIP", 3});  // first X.ZIP, beyond the index
  records.push_back({"X.ZIP", 1});
  records.push_back({"F0", 9});     // later than the first F0: never used
  const std::string dls = testkit::dls_bytes(records);
  testkit::write_file(file("A.DIR"),
                      testkit::dir_bytes({{"F0", "f", 10}, {"X.ZIP", "x", 10}, {"Y.ZIP", "y", 10}}));
  testkit::write_file(file("A.DLS"), dls);
  ASSERT_FALSE(scan("A").fatal);
  EXPECT_EQ(ranked(global_table()), (Ranked{{"Y.ZIP", 10}, {"F0", 9}, {"X.ZIP", 7}}));

  // With an incomplete record at the end, the miss of Y.ZIP reaches it.
  testkit::write_file(file("A.DLS"), dls + "\x01");
  start_run(true);
  Outcome o = scan("A");
  EXPECT_TRUE(o.fatal);
  EXPECT_EQ(o.number, 100);
  EXPECT_EQ(o.site, Site::kHistoryRead);
}

// The history file's records are indexed up to a size, the area's names
// beyond it (here: history files of more than 2 records, or of more records
// than the .DIR, which has 6 with its header). Records of the same name on
// both sides of that size, and before and after each other, give the
// counter of the first, whichever way is taken.
TEST_F(AreaScan, DuplicatesAcrossTheSwitchBetweenTheTwoWaysKeepTheFirstRecord) {
  const std::vector<FileSpec> files = {{"DUP.ZIP", "first", 100}, {"X.ZIP", "x", 100}, {"DUP.ZIP", "second", 90},
                                       {"GONE.ZIP", "inactive", 100, 8, 90, 1, 1, false}, {"NEW.ZIP", "new", 50}};
  const std::vector<std::string> pool = {"DUP.ZIP", "X.ZIP", "NEW.ZIP", "GONE.ZIP", "OTHER.ZIP", "DUP.ZI", "DUP.ZIPS"};
  testkit::write_file(file("A.DIR"), testkit::dir_bytes(files));
  uint64_t seed = 11;
  for (size_t count = 1; count <= 10; ++count) {
    for (int layout = 0; layout < 12; ++layout) {
      std::vector<SaveSpec> records;
      for (size_t i = 0; i < count; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        records.push_back({pool[(seed >> 33) % pool.size()], static_cast<uint32_t>(10 * i + 1)});
      }
      testkit::write_file(file("A.DLS"), testkit::dls_bytes(records));
      start_run(true);
      settings.history_indexed_always = 2;
      Outcome o = scan("A");
      ASSERT_FALSE(o.fatal) << count << " " << layout;
      EXPECT_EQ(ranked(global_table()), literal_ranking(files, records)) << count << " " << layout;
      EXPECT_EQ(seeks(o), count <= 6 ? kByRecords : kByNames) << count;
    }
  }
}

// The first record of a name lies beyond the 131,072 records the index
// once held, a later one after it; the .DIR is small (the area's names are
// indexed) or has more records than the history file (its records are).
TEST_F(AreaScan, FirstRecordBeyondTheFormerCapIsFoundEitherWay) {
  std::vector<SaveSpec> records;
  for (size_t i = 0; i < kHistoryIndexedAlways; ++i) records.push_back({"F" + std::to_string(i), 1});
  records.push_back({"X.ZIP", 3});
  records.push_back({"F5", 2});
  records.push_back({"X.ZIP", 1});
  records.push_back({"F0", 9});
  const std::string dls = testkit::dls_bytes(records);
  std::vector<FileSpec> small = {{"F0", "f", 10}, {"X.ZIP", "x", 10}, {"Y.ZIP", "y", 10}, {"X.ZIP", "x again", 8}};
  std::vector<FileSpec> big = small;
  big.resize(records.size() + 10, FileSpec{"IDLE.ZIP", "inactive", 5, 8, 90, 1, 1, false});
  for (const auto& [files, way] : {std::pair{small, kByNames}, std::pair{big, kByRecords}}) {
    testkit::write_file(file("A.DIR"), testkit::dir_bytes(files));
    testkit::write_file(file("A.DLS"), dls);
    start_run(true);
    Outcome o = scan("A");
    ASSERT_FALSE(o.fatal) << files.size();
    EXPECT_EQ(ranked(global_table()), literal_ranking(files, records)) << files.size();
    EXPECT_EQ(ranked(global_table()), (Ranked{{"Y.ZIP", 10}, {"F0", 9}, {"X.ZIP", 7}, {"X.ZIP", 5}}));
    EXPECT_EQ(seeks(o), way) << files.size();

    // With an incomplete record at the end, the miss of Y.ZIP reaches it.
    testkit::write_file(file("A.DLS"), dls + "\x05Y.ZI");
    start_run(true);
    o = scan("A");
    EXPECT_TRUE(o.fatal) << files.size();
    EXPECT_EQ(o.number, 100);
    EXPECT_EQ(o.site, Site::kHistoryRead);
    EXPECT_EQ(testkit::read_file(file("A.DLS")), dls + "\x05Y.ZI");
  }
}

// An incomplete last record ends the run exactly when a front-to-back
// lookup would read it: some active entry matches no whole record before
// it. Either way of indexing; in the .DIR's own order of failures.
TEST_F(AreaScan, IncompleteLastRecordIsFatalOnlyWhereALookupReachesItEitherWay) {
  const std::vector<SaveSpec> records = {{"X.ZIP", 10}, {"PAD1", 1}, {"PAD2", 1}, {"Y.ZIP", 1}, {"PAD3", 1},
                                         {"X.ZIP", 2},  {"PAD4", 1}};
  const std::string cut = testkit::dls_bytes(records) + "\x05Z.ZIP";
  const FileSpec x{"X.ZIP", "x", 15}, y{"Y.ZIP", "y", 4}, z{"Z.ZIP", "z", 4};
  FileSpec z_off = z;
  z_off.active = false;
  struct Case {
    const char* what;
    std::vector<FileSpec> files;
    bool dir_cut;  // the .DIR ends inside its last record
    Site site;     // kNone: no fatal end
  };
  const Case cases[] = {
      {"every name matches", {x, y, y}, false, Site::kNone},
      {"an unmatched entry last", {x, y, z}, false, Site::kHistoryRead},
      {"an unmatched entry first", {z, x, y}, false, Site::kHistoryRead},
      {"the unmatched entry is inactive", {x, z_off, y}, false, Site::kNone},
      {"no active entry", {z_off}, false, Site::kNone},
      {"the .DIR is cut after matched entries", {x, y, z}, true, Site::kDirEntryRead},
      {"the .DIR is cut after an unmatched entry", {z, x, y}, true, Site::kHistoryRead},
  };
  for (int way : {kByRecords, kByNames}) {
    for (const Case& c : cases) {
      std::string dir = testkit::dir_bytes(c.files);
      if (c.dir_cut) dir.resize(dir.size() - 10);
      testkit::write_file(file("A.DIR"), dir);
      testkit::write_file(file("A.DLS"), cut);
      start_run(true);
      // The history file's 7 whole records against the .DIR's 4 at most.
      settings.history_indexed_always = way == kByNames ? 0 : kHistoryIndexedAlways;
      Outcome o = scan("A");
      const std::string what = std::string(c.what) + (way == kByNames ? " (names)" : " (records)");
      EXPECT_EQ(o.fatal, c.site != Site::kNone) << what;
      if (o.fatal) {
        EXPECT_EQ(o.number, 100) << what;
        EXPECT_EQ(o.site, c.site) << what;
        EXPECT_EQ(testkit::read_file(file("A.DLS")), cut) << what;
      } else {
        EXPECT_EQ(ranked(global_table()), literal_ranking(c.files, records)) << what;
        EXPECT_NE(testkit::read_file(file("A.DLS")), cut) << what;
      }
      const bool looked_up = c.files.front().active;
      if (looked_up) {
        EXPECT_EQ(seeks(o), way) << what;
      }
      // A run that goes on says that the file is damaged, once it was looked into.
      const bool warned = o.err.find("the file ends inside a record; the records before it were used") != std::string::npos;
      EXPECT_EQ(warned, !o.fatal && looked_up) << what << ": " << o.err;
    }
  }
}

// Indexing the area's names reads the .DIR before the scan; an entry that
// reading did not see (the .DIR was rewritten in between) is looked up by
// reading the history file in order, with the same result.
TEST_F(AreaScan, EntriesTheFirstReadingDidNotSeeAreLookedUpInOrder) {
  const std::vector<SaveSpec> records = {{"PAD1", 1}, {"C.ZIP", 4}, {"A.ZIP", 3}, {"PAD2", 1}, {"B.ZIP", 1}, {"C.ZIP", 2}};
  const std::vector<FileSpec> before = {{"A.ZIP", "a", 10}, {"B.ZIP", "b", 10}};
  const std::vector<FileSpec> after = {{"A.ZIP", "a", 10}, {"C.ZIP", "c", 10}, {"B.ZIP", "b", 10}, {"D.ZIP", "d", 10}};
  for (const std::string& tail : {std::string(), std::string("\x05D.ZI")}) {
    testkit::write_file(file("A.DIR"), testkit::dir_bytes(before));
    testkit::write_file(file("A.DLS"), testkit::dls_bytes(records) + tail);
    start_run(true);
    settings.history_indexed_always = 0;
    bool rewritten = false;
    Outcome o = scan("A", "", 0, [&](long, HostOp op) {
      if (op == HostOp::kSeek && !rewritten) {
        testkit::write_file(file("A.DIR"), testkit::dir_bytes(after));
        rewritten = true;
      }
    });
    ASSERT_TRUE(rewritten);
    if (tail.empty()) {
      ASSERT_FALSE(o.fatal);
      EXPECT_EQ(ranked(global_table()), literal_ranking(after, records));
    } else {
      // D.ZIP matches no whole record: its read in order reaches the cut one.
      EXPECT_TRUE(o.fatal);
      EXPECT_EQ(o.number, 100);
      EXPECT_EQ(o.site, Site::kHistoryRead);
    }
  }
}

TEST_F(AreaScan, DirectoryFileFaults) {
  const std::string two = testkit::dir_bytes({{"X.ZIP", "x", 1}, {"Y.ZIP", "y", 2}});
  struct Case {
    const char* what;
    std::string bytes;
    Site site;
  };
  const Case cases[] = {
      {"empty", "", Site::kDirHeaderRead},
      {"shorter than its header", two.substr(0, 40), Site::kDirHeaderRead},
      {"ends in an incomplete record", two.substr(0, two.size() - 1), Site::kDirEntryRead},
  };
  for (bool history : {false, true}) {
    for (const Case& c : cases) {
      testkit::write_file(file("A.DIR"), c.bytes);
      std::remove(file("A.DLS").c_str());
      start_run(history);
      Outcome o = scan("A");
      EXPECT_TRUE(o.fatal) << c.what;
      EXPECT_EQ(o.number, 100) << c.what;
      EXPECT_EQ(o.site, c.site) << c.what;
      EXPECT_FALSE(testkit::file_exists(file("A.DLS"))) << c.what;
    }
  }
}

#ifndef _WIN32  // a symbolic link as POSIX makes it; left out of the Windows tests
// A stale successor that is a link to another file is replaced, never written through.
TEST_F(AreaScan, StaleSuccessorLinkIsReplacedNotFollowed) {
  testkit::write_file(file("UPLOADS.DIR"), testkit::dir_bytes({{"A.ZIP", "a", 20}}));
  testkit::write_file(file("precious.txt"), "important data");
  ASSERT_EQ(::symlink("precious.txt", file("UPLOADS.$$$").c_str()), 0);
  Outcome o = scan("UPLOADS");
  EXPECT_FALSE(o.fatal);
  EXPECT_EQ(testkit::read_file(file("precious.txt")), "important data");
  EXPECT_EQ(testkit::read_file(file("UPLOADS.DLS")), testkit::dls_bytes({{"A.ZIP", 20}}));
  EXPECT_FALSE(testkit::file_exists(file("UPLOADS.$$$")));
}

#endif  // _WIN32

// A path so long that the names would collide if they were cut at 255
// characters: the board's directory file is only read.
TEST_F(AreaScan, LongPathNeverEmptiesTheDirectoryFile) {
  std::string dir_bytes = testkit::dir_bytes({{"A.ZIP", "a", 20}});
  testkit::write_file(file("UPLOADS.DIR"), dir_bytes);
  std::string path = board();
  while (path.size() + 7 < 256) path += "/.";
  Outcome o = scan("UPLOADS", path);
  EXPECT_FALSE(o.fatal) << o.number;
  EXPECT_EQ(testkit::read_file(file("UPLOADS.DIR")), dir_bytes);
  EXPECT_EQ(testkit::read_file(file("UPLOADS.DLS")), testkit::dls_bytes({{"A.ZIP", 20}}));
}

}  // namespace
}  // namespace zorvane
