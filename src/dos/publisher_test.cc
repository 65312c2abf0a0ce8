#include "dos/publisher.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "base/run_end.h"
#include "dos/dos_file.h"
#include "tests/support/fake_host.h"
#include "tests/support/fault_host.h"
#include "tests/support/host_wrapper.h"

namespace zorvane {
namespace {

// A host that cannot sync a whole file system: each new file is synced by
// itself as it is handed over, and each folder after its renames.
class PerFileSyncHost : public HostWrapper {
 public:
  using HostWrapper::HostWrapper;
  bool syncs_file_systems() override { return false; }
  int sync_file_system(const std::string&) override { return ENOSYS; }
};

// A temporary beside a report file: its name, a process number and a random part.
// (Matched by hand: <regex> sets off GCC 12's false warnings under the sanitizers.)
bool is_report_temporary(const std::string& name) {
  const std::string mark = ".~zorvane.4242.";
  const size_t at = name.find(mark);
  if (at == std::string::npos || at == 0 || name.size() != at + mark.size() + 16) return false;
  return name.find_first_not_of("0123456789abcdef", at + mark.size()) == std::string::npos;
}

// A board with yesterday's report file and an area's history file, on an
// in-memory host whose every operation is logged.
class PublisherCommit : public ::testing::Test {
 protected:
  PublisherCommit() {
    fake.put_file("/board/OLD.TXT", "old report");
    fake.put_file("/board/TWO.TXT", "old second report");
    fake.put_file("/board/A.DLS", "old history");
    fake.put_file("/board/A.DIR", "records");
  }

  // A report file written whole over `path` and handed to `p`.
  void publish(Publisher& p, const std::string& path, const std::string& bytes) {
    DosFile f;
    ASSERT_EQ(f.create_whole(path), kDosOk) << f.failure();
    ASSERT_EQ(f.write(bytes.data(), bytes.size()), kDosOk) << f.failure();
    ASSERT_EQ(p.publish(f), kDosOk) << f.failure();
  }
  // The area's successor, written and held to replace its history file as the run read it.
  void hold_history(Publisher& p, const std::string& bytes) {
    FileIdentity read{0, 0};
    HostStat st;
    if (fake.stat("/board/A.DLS", &st) == 0) read = {st.device, st.inode};
    DosFile f;
    ASSERT_EQ(f.create_new("/board/A.$$$", false, nullptr, /*temporary=*/true), kDosOk) << f.failure();
    ASSERT_EQ(f.write(bytes.data(), bytes.size()), kDosOk) << f.failure();
    ASSERT_EQ(p.hold_history(f, "/board/A.DLS", read), kDosOk) << f.failure();
  }
  std::string contents(const std::string& path) {
    std::string bytes;
    return fake.get_file(path, &bytes) ? bytes : "(none)";
  }
  // The report files' temporaries in the board, by name.
  std::vector<std::string> temporaries() {
    std::vector<std::string> found;
    for (const std::string& name : fake.names("/board")) {
      if (is_report_temporary(name)) found.push_back(name);
    }
    return found;
  }
  const std::vector<std::string> kBoardNames{"A.DIR", "A.DLS", "OLD.TXT", "TWO.TXT"};

  FakeHost fake;
  FaultHost fh{fake};
  ScopedHost scope{&fh};
};

// Whatever the run hands over stays beside the old files until commit(),
// which checks, syncs, renames the report files and then the history files,
// whether the host syncs a whole file system or each file by itself.
TEST_F(PublisherCommit, NothingIsInPlaceBeforeTheCommitAndReportsGoBeforeHistories) {
  for (const bool per_file : {false, true}) {
    SCOPED_TRACE(per_file ? "each file synced by itself" : "the file system synced");
    fake.put_file("/board/OLD.TXT", "old report");
    fake.put_file("/board/A.DLS", "old history");
    fake.make_dirs("/closed");
    fake.put_file("/closed/KEPT.TXT", "old bytes of a file in a folder that takes no new file");
    fake.set_writable("/closed", false);
    PerFileSyncHost per_file_host(fake);
    FaultHost logged(per_file ? static_cast<Host&>(per_file_host) : static_cast<Host&>(fake));
    ScopedHost in_use(&logged);
    {
      Publisher p(60, 0);  // the file system synced at the commit, whatever the number of files
      // The history is handed over first, and still goes in place last.
      hold_history(p, "new history");
      publish(p, "/board/OLD.TXT", "new report");
      publish(p, "/closed/KEPT.TXT", "new");
      EXPECT_EQ(contents("/board/OLD.TXT"), "old report");
      EXPECT_EQ(contents("/board/A.DLS"), "old history");
      EXPECT_EQ(contents("/closed/KEPT.TXT"), "old bytes of a file in a folder that takes no new file");
      EXPECT_EQ(temporaries().size(), 1u);
      EXPECT_TRUE(fake.exists("/board/A.$$$"));

      const long start = logged.operations();
      p.commit("zorvane");
      const std::vector<LoggedOp> ops(logged.log().begin() + start, logged.log().end());
      // Every file and folder is checked before anything reaches the disk
      // or is renamed; the report file is renamed first, the folder-bound
      // one written over its old bytes, then the history file.
      size_t first_sync = ops.size(), first_change = ops.size();
      std::vector<std::pair<HostOp, std::string>> changes;  // what changed a file in place, and which
      for (size_t i = 0; i < ops.size(); ++i) {
        const LoggedOp& op = ops[i];
        if (op.op == HostOp::kFsync && first_sync == ops.size()) first_sync = i;
        if (op.op == HostOp::kRename || op.op == HostOp::kWrite) {
          if (first_change == ops.size()) first_change = i;
          changes.emplace_back(op.op, op.op == HostOp::kRename ? op.to : op.path);
        }
        // (But for the look at what bears a name just renamed to.)
        const bool renamed_just_now = i > 0 && ops[i - 1].op == HostOp::kRename && op.path == ops[i - 1].to;
        if (op.op == HostOp::kStat && !renamed_just_now) {
          EXPECT_LT(i, first_sync) << "a check after the files were synced";
        }
      }
      // (The held file: its bytes, then what it held beyond them cut off.)
      EXPECT_EQ(changes, (std::vector<std::pair<HostOp, std::string>>{{HostOp::kRename, "/board/OLD.TXT"},
                                                                      {HostOp::kWrite, "/closed/KEPT.TXT"},
                                                                      {HostOp::kWrite, "/closed/KEPT.TXT"},
                                                                      {HostOp::kRename, "/board/A.DLS"}}));
      if (!per_file) {
        EXPECT_LT(first_sync, first_change) << "renamed before the new files reached the disk";
      }
      // The renames themselves are made durable: after the last one, something is synced.
      EXPECT_EQ(ops.back().op, HostOp::kFsync);
    }
    // Let go of after its commit: what it put in place stays.
    EXPECT_EQ(contents("/board/OLD.TXT"), "new report");
    EXPECT_EQ(contents("/board/A.DLS"), "new history");
    EXPECT_EQ(contents("/closed/KEPT.TXT"), "new");
    EXPECT_EQ(fake.names("/board"), kBoardNames);
    EXPECT_EQ(fake.open_count(), 0u);
    if (per_file) {
      // No file system sync here: each new file was synced as it was handed over.
      size_t file_syncs = 0;
      for (const LoggedOp& op : logged.log()) {
        if (op.op == HostOp::kFsync && (op.path == "/board/A.$$$" || is_report_temporary(op.path))) {
          ++file_syncs;
        }
      }
      EXPECT_EQ(file_syncs, 2u);
    }
    fake.set_writable("/closed", true);
  }
}

// Another process changed a file the run made or read after it was handed
// over: the commit ends with error 5 at its check, before any rename, and the
// board keeps every old file; letting the publisher go removes its temporaries,
// but never a file another process put in a temporary's place.
TEST_F(PublisherCommit, AFileChangedByAnotherProcessStopsTheWholeCommit) {
  struct Case {
    const char* label;
    bool history_there;  // the run read a history file
    void (*change)(FakeHost& fake, const std::string& report_temporary);
    const char* history_after;
    bool planted = false;  // another's file now bears a temporary's name, and stays
  };
  const Case cases[] = {
      {"history file replaced", true,
       [](FakeHost& fake, const std::string&) { fake.put_file("/board/A.DLS", "another history"); },
       "another history"},
      {"history file removed", true, [](FakeHost& fake, const std::string&) { fake.remove("/board/A.DLS"); },
       "(none)"},
      {"a history file came where the run found none", false,
       [](FakeHost& fake, const std::string&) { fake.put_file("/board/A.DLS", "another history"); },
       "another history"},
      {"report temporary replaced", true,
       [](FakeHost& fake, const std::string& temporary) { fake.put_file(temporary, "planted"); }, "old history",
       true},
      {"report temporary removed", true,
       [](FakeHost& fake, const std::string& temporary) { fake.remove(temporary); }, "old history"},
      {"successor replaced", true,
       [](FakeHost& fake, const std::string&) { fake.put_file("/board/A.$$$", "planted"); }, "old history", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string planted_at;
    fake.put_file("/board/OLD.TXT", "old report");
    if (c.history_there) {
      fake.put_file("/board/A.DLS", "old history");
    } else {
      fake.remove("/board/A.DLS");
    }
    {
      Publisher p(60, 0);  // the file system synced at the commit, whatever the number of files
      publish(p, "/board/OLD.TXT", "new report");
      hold_history(p, "new history");
      ASSERT_EQ(temporaries().size(), 1u);
      planted_at = std::string(c.label).starts_with("successor") ? "/board/A.$$$" : "/board/" + temporaries()[0];
      c.change(fake, "/board/" + temporaries()[0]);
      const long start = fh.operations();
      try {
        p.commit("zorvane");
        ADD_FAILURE() << "no fatal end";
      } catch (const RunEnd& end) {
        EXPECT_EQ(end.kind, RunEnd::Kind::kFatal);
        EXPECT_EQ(end.error.number, 5);
        EXPECT_EQ(end.site, Site::kCommitCheck);
        EXPECT_NE(end.detail.find("no file was put in place"), std::string::npos) << end.detail;
      }
      for (size_t i = static_cast<size_t>(start); i < fh.log().size(); ++i) {
        EXPECT_NE(fh.log()[i].op, HostOp::kRename) << "renamed " << fh.log()[i].path;
      }
      EXPECT_EQ(contents("/board/OLD.TXT"), "old report");
      EXPECT_EQ(contents("/board/A.DLS"), c.history_after);
    }
    if (c.planted) {
      EXPECT_EQ(contents(planted_at), "planted");
      fake.remove(planted_at);
    }
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
    EXPECT_FALSE(fake.exists("/board/A.$$$"));
    EXPECT_EQ(contents("/board/OLD.TXT"), "old report");
    EXPECT_EQ(fake.open_count(), 0u);
  }
}

// A later report for the same file replaces the earlier one's temporary at
// once: one file is renamed at the commit, the later one.
TEST_F(PublisherCommit, ALaterReportForTheSameFileReplacesTheEarlierOne) {
  Publisher p(60, 0);
  publish(p, "/board/OLD.TXT", "earlier report");
  ASSERT_EQ(temporaries().size(), 1u);
  const std::string earlier = temporaries()[0];
  publish(p, "/board/OLD.TXT", "later report");
  ASSERT_EQ(temporaries().size(), 1u);
  EXPECT_NE(temporaries()[0], earlier) << "the earlier temporary was not removed";
  EXPECT_EQ(contents("/board/OLD.TXT"), "old report");
  const long start = fh.operations();
  p.commit("zorvane");
  long renames = 0;
  for (size_t i = static_cast<size_t>(start); i < fh.log().size(); ++i) renames += fh.log()[i].op == HostOp::kRename;
  EXPECT_EQ(renames, 1);
  EXPECT_EQ(contents("/board/OLD.TXT"), "later report");
  EXPECT_EQ(fake.names("/board"), kBoardNames);
}

// A run that replaces no report file: those held go at once, those handed
// over later are never kept, and the commit puts none of them in place.
TEST_F(PublisherCommit, WithheldReportFilesAreRemoved) {
  Publisher p(60, 0);
  publish(p, "/board/OLD.TXT", "new report");
  ASSERT_EQ(temporaries().size(), 1u);
  p.withhold();
  EXPECT_TRUE(p.withheld());
  EXPECT_EQ(temporaries(), std::vector<std::string>{});
  publish(p, "/board/TWO.TXT", "new second report");
  EXPECT_EQ(temporaries(), std::vector<std::string>{});
  EXPECT_EQ(fake.open_count(), 0u);
  p.commit("zorvane");
  EXPECT_EQ(contents("/board/OLD.TXT"), "old report");
  EXPECT_EQ(contents("/board/TWO.TXT"), "old second report");
  EXPECT_EQ(fake.names("/board"), kBoardNames);
}

// A run that ends any other way than by its commit (a fatal line, an early
// end) lets its publisher go: every temporary is removed, every file closed,
// and the board is as it was.
TEST_F(PublisherCommit, LettingGoWithoutACommitRemovesEveryTemporary) {
  fake.make_dirs("/closed");
  fake.put_file("/closed/KEPT.TXT", "old bytes");
  fake.set_writable("/closed", false);
  {
    Publisher p(60, 0);
    publish(p, "/board/OLD.TXT", "new report");
    publish(p, "/board/TWO.TXT", "new second report");
    publish(p, "/closed/KEPT.TXT", "new bytes");
    hold_history(p, "new history");
    EXPECT_EQ(temporaries().size(), 2u);
    EXPECT_TRUE(fake.exists("/board/A.$$$"));
  }
  EXPECT_EQ(fake.names("/board"), kBoardNames);
  EXPECT_EQ(contents("/board/OLD.TXT"), "old report");
  EXPECT_EQ(contents("/board/TWO.TXT"), "old second report");
  EXPECT_EQ(contents("/board/A.DLS"), "old history");
  EXPECT_EQ(contents("/closed/KEPT.TXT"), "old bytes");
  EXPECT_EQ(fake.open_count(), 0u);
}

// A rename that fails half way ends the run at the commit's own site, and
// its diagnostic names what was put in place and what was not.
TEST_F(PublisherCommit, AFailedRenameSaysWhatWasPutInPlace) {
  {
    Publisher p(60, 0);
    publish(p, "/board/OLD.TXT", "new report");
    publish(p, "/board/TWO.TXT", "new second report");
    hold_history(p, "new history");
    // The second report file's rename fails.
    fh.before_op = [&, renames = 0](long n, HostOp op) mutable {
      if (op == HostOp::kRename && ++renames == 2) fh.fail_at(n, EIO);
    };
    try {
      p.commit("zorvane");
      ADD_FAILURE() << "no fatal end";
    } catch (const RunEnd& end) {
      EXPECT_EQ(end.kind, RunEnd::Kind::kFatal);
      EXPECT_EQ(end.error.number, 162);
      EXPECT_EQ(end.site, Site::kCommitPlace);
      const size_t placed = end.detail.find("put in place: 1 of 2 report files, 0 of 1 history files");
      const size_t not_placed = end.detail.find("not put in place: ");
      EXPECT_NE(placed, std::string::npos) << end.detail;
      ASSERT_NE(not_placed, std::string::npos) << end.detail;
      const std::string rest = end.detail.substr(not_placed);
      EXPECT_NE(rest.find("/board/TWO.TXT"), std::string::npos) << end.detail;
      EXPECT_NE(rest.find("/board/A.DLS"), std::string::npos) << end.detail;
      EXPECT_EQ(rest.find("/board/OLD.TXT"), std::string::npos) << end.detail;
    }
    fh.before_op = nullptr;
  }
  EXPECT_EQ(contents("/board/OLD.TXT"), "new report");
  EXPECT_EQ(contents("/board/TWO.TXT"), "old second report");
  EXPECT_EQ(contents("/board/A.DLS"), "old history");
  EXPECT_EQ(fake.names("/board"), kBoardNames);
}

}  // namespace
}  // namespace zorvane

namespace zorvane {
namespace {

// Counts each kind of sync it passes on.
class SyncCounter : public HostWrapper {
 public:
  using HostWrapper::HostWrapper;
  int fsync(int fd) override {
    ++file_syncs;
    return HostWrapper::fsync(fd);
  }
  int sync_file_system(const std::string& path) override {
    ++system_syncs;
    return HostWrapper::sync_file_system(path);
  }
  int sync_folder(const std::string& path) override {
    ++folder_syncs;
    return HostWrapper::sync_folder(path);
  }
  size_t file_syncs = 0, system_syncs = 0, folder_syncs = 0;
};

// How the new files reach the disk: up to the given number of files each is
// synced as it is handed over and each folder after its renames; beyond it,
// one flush of the file system before the renames and one after, since a
// flush waits for every other process's writes too and pays off only then.
TEST_F(PublisherCommit, AFewFilesAreSyncedOneByOneAndManyByAFlushOfTheFileSystem) {
  struct Case {
    size_t one_by_one;
    size_t file_syncs;    // fsyncs of the new files as they are handed over
    size_t system_syncs;  // flushes of the file system at the commit
    size_t folder_syncs;  // folders synced after their renames
  };
  // Two report files and a history file, all in one folder.
  const Case cases[] = {
      {64, 3, 0, 2},  // each file; the folder after the reports, and after the history
      {1, 1, 1, 2},   // the first file by itself, the others by a flush; one folder: synced by itself
      {0, 0, 3, 0},   // a flush for the new files, one after the reports, one after the history
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("synced one by one up to " + std::to_string(c.one_by_one));
    SyncCounter counter(fake);
    ScopedHost counted(&counter);
    {
      Publisher p(60, c.one_by_one);
      publish(p, "/board/OLD.TXT", "new report");
      publish(p, "/board/TWO.TXT", "new second report");
      hold_history(p, "new history");
      p.commit("zorvane");
    }
    EXPECT_EQ(counter.file_syncs, c.file_syncs);
    EXPECT_EQ(counter.system_syncs, c.system_syncs);
    EXPECT_EQ(counter.folder_syncs, c.folder_syncs);
    EXPECT_EQ(contents("/board/OLD.TXT"), "new report");
    EXPECT_EQ(contents("/board/TWO.TXT"), "new second report");
    EXPECT_EQ(contents("/board/A.DLS"), "new history");
  }
}

}  // namespace
}  // namespace zorvane
