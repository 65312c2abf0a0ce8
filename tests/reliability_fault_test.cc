// Every operation of a history-mode run, failed in turn, and the run cut
// short at every operation. For a run with a report file and the printer,
// and for one with a report file per area, operation k of the run fails with
// each host error that stands for that kind of operation; the run must end
// as the board's rules say (the silent skip, the early end, or the fatal
// line with the error number). A run puts its files in place only at its
// end, all together: one that ends any other way leaves every history file
// and every report file as it was, and one that fails while renaming them
// has put in place those renamed before, the report files first. No
// temporary is left, a successor neither. Then the board, left as the
// failed run left it, must take a fault-free run that brings every history
// file up to date and leaves no temporary at all.
//
// Runs over the real file system (a temporary directory) and over FakeHost,
// which syncs a whole file system as Linux does or, as a host that cannot,
// each file by itself (a board this small has its few files synced one by
// one at their hand-over and its folders by themselves on every host, as
// the run's own Publisher does); the real disk and FakeHost as this machine syncs see
// the same operations. The crash points signal the run at each operation
// (SIGKILL, and the signals it handles), and the power cuts keep of the
// in-memory run only what it made durable.
#include <gtest/gtest.h>

#include <algorithm>
#ifndef _WIN32
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <thread>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ostream>

#include "driver/run.h"
#include "dos/console.h"
#include "os/console_os.h"
#include "os/temporaries.h"
#include "tests/support/fatal_text.h"
#include "tests/support/fault_board.h"
#include "tests/support/fault_host.h"

namespace zorvane {
namespace {

using testkit::Expected;
using testkit::fatal_text;
using testkit::FaultBoard;
using testkit::OpRole;
using testkit::Step;

const std::vector<std::string> kFileRun = {"-s", "-d", "-f=REPORT.TXT", "-p"};
const std::vector<std::string> kPerAreaRun = {"-s", "-d", "-e=TXT", "-p"};

struct RunResult {
  int code = -1;
  std::string out;
  std::string err;  // standard error: the diagnostics
  long ops = 0;
  std::vector<LoggedOp> trace;
};

// One run of the program on the board, with operation `fail_at` failing with `err`.
RunResult run(FaultBoard& board, const std::vector<std::string>& args, long fail_at = 0, int err = 0,
              std::function<void(long, HostOp)> before_op = nullptr) {
  FaultHost fh(board.host());
  fh.capture_stdout = true;
  fh.fixed_today = {2026, 12, 22};
  fh.env = board.env();
  fh.env_only = true;
  fh.before_op = std::move(before_op);
  if (fail_at > 0) fh.fail_at(fail_at, err);
  std::optional<testkit::ScopedCwd> in_root;  // the run's current directory, on the real disk
  if (&board.host() == &real_host()) in_root.emplace(board.root());
  RunResult r;
  {
    ScopedHost scope(&fh);
    std::vector<std::string> argv = {"zorvane"};
    argv.insert(argv.end(), args.begin(), args.end());
    r.code = run_main(argv);
  }
  r.out = fh.captured;
  r.err = fh.captured_err;
  r.ops = fh.operations();
  r.trace = fh.log();
  return r;
}

std::string upper(std::string s) {
  for (char& c : s) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  return s;
}

// What the diagnostic of a fatal end must name for a failure of a file in
// `role`: the file's DOS name (in any case, as DOS names go), or the device.
// The commit names a successor by the history file it is to replace.
std::string named_in_diagnostic(const OpRole& r) {
  const std::string area = std::to_string(r.area);
  const bool commit = r.step == Step::kCommitCheck || r.step == Step::kCommitPlace;
  if (r.step == Step::kCommitSync) return "no file was put in place";
  if (r.step == Step::kLock) return "the board";
  switch (r.role) {
    case testkit::Role::kConfig: return "CONFIG.BBS";
    case testkit::Role::kDefFile: return "FILE1.DEF";
    case testkit::Role::kDirFile: return "AREA" + area + ".DIR";
    case testkit::Role::kHistory: return "AREA" + area + ".DLS";
    case testkit::Role::kSuccessor: return "AREA" + area + (commit ? ".DLS" : ".$$$");
    case testkit::Role::kReportFile: return "REPORT.TXT";
    case testkit::Role::kAreaReport: return r.area == 0 ? "Global.TXT" : "AREA" + area + ".TXT";
    case testkit::Role::kPrinter: return "printer";
    case testkit::Role::kScreen: return "standard output";
    case testkit::Role::kToday: return "system clock";
    default: return "";
  }
}

// The host errors that stand for a failure of each kind of operation.
std::vector<int> errors_for(HostOp op) {
  switch (op) {
    case HostOp::kOpenRead: case HostOp::kOpenWrite: return {ENOENT, EACCES};
    case HostOp::kRead: return {EIO, 0};
    case HostOp::kWrite: return {ENOSPC};
    // Standard output also a pipe whose reader went away (SIGPIPE is ignored).
    case HostOp::kStdoutWrite: return {ENOSPC, EPIPE};
    case HostOp::kStat: case HostOp::kListDir: return {EACCES, EIO};
    case HostOp::kRename: case HostOp::kUnlink: return {EACCES};
    case HostOp::kLock: return {EWOULDBLOCK, ENOLCK};
    default: return {EIO};
  }
}

// An operation of the log and its role, for messages.
std::string describe(const LoggedOp& t, const OpRole& r) {
  return std::string(host_op_name(t.op)) + " " + t.path + " -> " + std::to_string(t.result) + " [" +
         testkit::role_name(r.role) + " " + testkit::step_name(r.step) + (r.lookup ? " lookup" : "") + " area " +
         std::to_string(r.area) + "]";
}

// --- The files a run replaces whole (FaultBoard::output_paths()).

// What each holds before a run (as the board is reset) and after a
// fault-free one; nullopt: no such file.
struct Versions {
  std::vector<std::optional<std::string>> before, after;
};

std::optional<std::string> contents(const FaultBoard& board, int output) {
  std::string bytes;
  if (!board.read(board.output_paths()[static_cast<size_t>(output)], &bytes)) return std::nullopt;
  return bytes;
}

// `board` as a fault-free run has just left it.
Versions versions_after_clean_run(const FaultBoard& board) {
  Versions v;
  for (size_t o = 0; o < board.output_paths().size(); ++o) {
    std::string old;
    v.before.push_back(board.old_output(static_cast<int>(o), &old) ? std::optional<std::string>(old) : std::nullopt);
    v.after.push_back(contents(board, static_cast<int>(o)));
  }
  return v;
}

// kEither: wholly the one or the other; kAny: another run's version (not checked).
enum class Want { kOld, kNew, kEither, kAny };

// Each file is wholly the version `want` says: never a part, nor a mix.
void check_outputs(const FaultBoard& board, const Versions& v, const std::vector<Want>& want,
                   const std::string& context, std::vector<std::string>* failures) {
  for (size_t o = 0; o < want.size(); ++o) {
    const std::optional<std::string> got = contents(board, static_cast<int>(o));
    const bool old = got == v.before[o], fresh = got == v.after[o];
    const bool ok = want[o] == Want::kOld ? old : want[o] == Want::kNew ? fresh : want[o] == Want::kAny || old || fresh;
    if (!ok) {
      failures->push_back(context + ": " + board.output_paths()[o] + " is " +
                          (old ? "old" : fresh ? "new" : got ? "DAMAGED" : "MISSING") + ", expected " +
                          (want[o] == Want::kOld ? "old" : want[o] == Want::kNew ? "new" : "old or new"));
    }
  }
}

std::vector<Want> every_output(const Versions& v, Want w) { return std::vector<Want>(v.before.size(), w); }

// One listing of each folder the run writes in: no successor (NAME.$$$) is
// left, and with `report_files` no report file's temporary either.
void check_no_temporaries(const FaultBoard& board, bool report_files, const std::string& context,
                          std::vector<std::string>* failures) {
  for (const std::string& dir : board.written_folders()) {
    for (const std::string& n : board.names(dir)) {
      if (testkit::is_temporary(n, true) && (report_files || n.ends_with(".$$$"))) {
        failures->push_back(context + " left " + dir + "/" + n);
      }
    }
  }
}

// The operation number (1-based) of the rename that puts each output in
// place in a fault-free run, past the end for one the run does not write;
// every report file's comes before every history file's, so that a run cut
// short while renaming can count a period twice, never lose one.
std::vector<long> renames_of(const FaultBoard& board, const RunResult& clean) {
  std::vector<long> renamed(board.output_paths().size(), clean.ops + 1);
  long last_report = 0, first_history = clean.ops + 1;
  for (size_t i = 0; i < clean.trace.size(); ++i) {
    if (clean.trace[i].op != HostOp::kRename) continue;
    const int o = FaultBoard::output_of(board.role_of(clean.trace[i].to));
    EXPECT_GE(o, 0) << "a rename to " << clean.trace[i].to;
    if (o < 0) continue;
    renamed[static_cast<size_t>(o)] = static_cast<long>(i) + 1;
    if (FaultBoard::is_history_output(o)) first_history = std::min(first_history, static_cast<long>(i) + 1);
    else last_report = std::max(last_report, static_cast<long>(i) + 1);
  }
  EXPECT_LT(last_report, first_history) << "the report files are put in place before the history files";
  return renamed;
}

// The follow-up run on the board as a run that failed, was killed or was
// cut off by a power cut left it: every history file up to date, and no
// temporary left (a killed run's report temporaries, of names no run can
// know, stay when `report_temporaries_stay`).
void check_recovery(FaultBoard& board, const std::vector<std::string>& args, const std::string& context,
                    std::vector<std::string>* failures, bool report_temporaries_stay = false) {
  RunResult again = run(board, args);
  if (again.code != 0) {
    failures->push_back(context + ": the next run ends with " + std::to_string(again.code) + ": " +
                        again.out.substr(again.out.size() > 80 ? again.out.size() - 80 : 0) + again.err);
  }
  for (int a = 1; a <= FaultBoard::kAreas; ++a) {
    std::string got;
    if (!board.read(board.dls_path(a), &got) || got != board.new_dls(a)) {
      failures->push_back(context + ": the next run leaves area " + std::to_string(a) + " out of date");
    }
  }
  check_no_temporaries(board, !report_temporaries_stay, context + ": the next run", failures);
}

// The host the enumeration's runs go through.
enum class Disk { kReal, kFake, kFakeFileSyncs };

const char* disk_name(Disk d) {
  switch (d) {
    case Disk::kReal: return "RealDisk";
    case Disk::kFake: return "FakeHost";
    case Disk::kFakeFileSyncs: return "FakeHostFileSyncs";  // no syncfs: each file synced by itself
  }
  return "?";
}

void PrintTo(Disk d, std::ostream* os) { *os << disk_name(d); }

std::unique_ptr<FakeHost> fake_for(Disk d) {
  if (d == Disk::kReal) return nullptr;
  auto fake = std::make_unique<FakeHost>();
  fake->file_system_syncs = d == Disk::kFake;
  return fake;
}

class Reliability : public testing::TestWithParam<Disk> {
 protected:
  std::unique_ptr<FakeHost> fake_ = fake_for(GetParam());
  FaultBoard board_{fake_.get()};

  void enumerate(const std::vector<std::string>& args) {
    RunResult clean = run(board_, args);
    ASSERT_EQ(clean.code, 0) << clean.out << clean.err;
    std::vector<std::string> failures;
    const Versions v = versions_after_clean_run(board_);
    for (int a = 1; a <= FaultBoard::kAreas; ++a) {
      EXPECT_EQ(v.after[static_cast<size_t>(a - 1)], board_.new_dls(a)) << "area " << a << "'s new history";
    }
    check_no_temporaries(board_, true, "the fault-free run", &failures);
    std::string report;
    const std::string global = args[2] == "-f=REPORT.TXT" ? "/REPORT.TXT" : "/Global.TXT";
    ASSERT_TRUE(board_.read(board_.root() + global, &report)) << "no global report";
    // History-mode counts: growth since the last run, a counter that went
    // down gives 0 (and is not listed), a file without history its full counter.
    std::vector<std::pair<std::string, int>> want_rows = {
        {"ONE.ARC", 60}, {"ALPHA.ZIP", 30}, {"GAMMA.ZIP", 12}, {"NEW.ZIP", 8}, {"NEWER.ZIP", 1}};
    EXPECT_EQ(testkit::report_rows(report, "Global"), want_rows);
    std::string printed;
    ASSERT_TRUE(board_.read(board_.printer(), &printed));
    EXPECT_TRUE(printed.ends_with("\f\r\n"));

    const long n = clean.ops;
    ASSERT_EQ(static_cast<size_t>(n), clean.trace.size());
    std::vector<OpRole> roles = board_.classify(clean.trace);
    if (std::getenv("ZORVANE_TRACE_DUMP") != nullptr) {
      for (size_t i = 0; i < roles.size(); ++i) std::printf("%4zu %s\n", i + 1, describe(clean.trace[i], roles[i]).c_str());
    }
    // A file is new from its rename on; every history file is renamed, and
    // every report file the run writes.
    const std::vector<long> renamed = renames_of(board_, clean);
    long reports = 0;
    for (size_t o = 0; o < renamed.size(); ++o) {
      const bool history = FaultBoard::is_history_output(static_cast<int>(o));
      if (history || v.after[o] != v.before[o]) {
        EXPECT_LE(renamed[o], n) << board_.output_paths()[o] << " is renamed";
      }
      if (!history && renamed[o] <= n) ++reports;
    }
    const testkit::AreaFacts facts = board_.facts();

    long injected = 0;
    for (long k = 1; k <= n; ++k) {
      const LoggedOp& t = clean.trace[static_cast<size_t>(k - 1)];
      const OpRole& role = roles[static_cast<size_t>(k - 1)];
      for (int err : errors_for(t.op)) {
        board_.reset();
        RunResult r = run(board_, args, k, err);
        ++injected;
        Expected want = testkit::expected_outcome(role, t.op, err, facts);
        std::string context = "op " + std::to_string(k) + " " + describe(t, role) + " errno " + std::to_string(err);
        std::vector<Want> want_files = every_output(v, Want::kNew);
        switch (want.end) {
          case Expected::End::kUnclassified:
            failures.push_back(context + ": no rule for this operation");
            continue;
          case Expected::End::kNormal:
            if (r.code != 0 || r.out != clean.out) failures.push_back(context + ": the failure changed the run");
            break;
          case Expected::End::kSilent: {
            // With every area skipped nothing was scanned: that run has failed
            // (exit 1, its reason the last line on standard error) and puts
            // no file in place.
            bool every_area = true;
            for (int a = 1; a <= FaultBoard::kAreas; ++a) {
              every_area = every_area && std::find(want.skipped.begin(), want.skipped.end(), a) != want.skipped.end();
            }
            const int code = every_area ? 1 : 0;
            if (r.code != code || r.out.find("Runtime error") != std::string::npos ||
                (every_area && !r.err.ends_with("no report file was replaced\n"))) {
              failures.push_back(context + ": expected a skip with exit " + std::to_string(code) + ", got exit " +
                                 std::to_string(r.code));
            }
            if (every_area) {
              want_files = every_output(v, Want::kOld);
            } else if (!want.skipped.empty()) {
              // The reports of a run without some area are other reports.
              for (size_t o = FaultBoard::kAreas; o < want_files.size(); ++o) want_files[o] = Want::kAny;
              for (int a : want.skipped) want_files[static_cast<size_t>(a - 1)] = Want::kOld;
            }
            break;
          }
          case Expected::End::kEarly:
            if (r.code != 1 || !r.out.ends_with(want.message + "\r\n")) {
              failures.push_back(context + ": expected the early end \"" + want.message + "\", got exit " +
                                 std::to_string(r.code));
            }
            want_files = every_output(v, Want::kOld);
            break;
          case Expected::End::kFatal: {
            bool line_ok = false;
            for (uint32_t s : want.sites) line_ok = line_ok || r.out.ends_with(fatal_text(want.number, s));
            if (r.code != want.number || !line_ok) {
              std::string last = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
              failures.push_back(context + ": expected " + fatal_text(want.number, want.sites[0]) + " exit " +
                                 std::to_string(want.number) + ", got exit " + std::to_string(r.code) + ": " + last);
            }
            // Nothing is put in place before the commit's renames; those
            // done before the failure stay done.
            long reports_placed = 0, histories_placed = 0;
            for (size_t o = 0; o < want_files.size(); ++o) {
              want_files[o] = renamed[o] < k ? Want::kNew : Want::kOld;
              if (renamed[o] < k) ++(FaultBoard::is_history_output(static_cast<int>(o)) ? histories_placed : reports_placed);
            }
            // Its diagnostic, the last line on standard error, says what
            // failed, and one in the renames what was put in place.
            const std::string named = named_in_diagnostic(role);
            const size_t last_line = r.err.rfind('\n', r.err.size() >= 2 ? r.err.size() - 2 : 0);
            const std::string diag = r.err.substr(last_line == std::string::npos ? 0 : last_line + 1);
            if (!diag.starts_with("zorvane: error: ") || upper(diag).find(upper(named)) == std::string::npos) {
              failures.push_back(context + ": the diagnostic does not name " + named + ": " + diag);
            }
            const std::string placed = "put in place: " + std::to_string(reports_placed) + " of " +
                                       std::to_string(reports) + " report files, " +
                                       std::to_string(histories_placed) + " of " +
                                       std::to_string(FaultBoard::kAreas) + " history files";
            if (role.step == Step::kCommitPlace && diag.find(placed) == std::string::npos) {
              failures.push_back(context + ": the diagnostic does not say \"" + placed + "\": " + diag);
            }
            break;
          }
        }
        check_outputs(board_, v, want_files, context, &failures);
        check_no_temporaries(board_, true, context + ": the failed run", &failures);
        check_recovery(board_, args, context, &failures);
        if (failures.size() > 40) break;
      }
      if (failures.size() > 40) break;
    }
    for (const std::string& f : failures) ADD_FAILURE() << f;
    std::printf("[ reliability ] %s %s: %ld operations, %ld faults injected\n", disk_name(GetParam()),
                args[2].c_str(), n, injected);
  }
};

TEST_P(Reliability, EveryOperationFailedInTurnWithReportFileAndPrinter) { enumerate(kFileRun); }

TEST_P(Reliability, EveryOperationFailedInTurnWithReportFilePerArea) { enumerate(kPerAreaRun); }

#ifndef _WIN32  // a Windows file system finds a name in another case by itself, so the
// real disk takes fewer operations than the in-memory host, which is POSIX's
TEST(Reliability, RealAndFakeHostSeeTheSameOperations) {
  for (const auto& args : {kFileRun, kPerAreaRun}) {
    FaultBoard real;
    FakeHost fake;
    fake.file_system_syncs = real_host().syncs_file_systems();  // syncfs, or a sync of each file
    FaultBoard in_memory(&fake);
    RunResult a = run(real, args);
    RunResult b = run(in_memory, args);
    ASSERT_EQ(a.code, 0);
    ASSERT_EQ(b.code, 0);
    ASSERT_EQ(a.trace.size(), b.trace.size());
    for (size_t i = 0; i < a.trace.size(); ++i) {
      EXPECT_EQ(a.trace[i].op, b.trace[i].op) << "operation " << i + 1;
      EXPECT_EQ(a.trace[i].result, b.trace[i].result) << "operation " << i + 1 << " " << a.trace[i].path;
    }
    EXPECT_EQ(a.out, b.out);
  }
}

#endif  // _WIN32

#ifdef _WIN32
// Only over the in-memory host: the board's names in other cases cost the
// real Windows disk other operations (see above).
INSTANTIATE_TEST_SUITE_P(Hosts, Reliability, testing::Values(Disk::kFake, Disk::kFakeFileSyncs),
                         [](const testing::TestParamInfo<Disk>& p) { return std::string(disk_name(p.param)); });
#else
INSTANTIATE_TEST_SUITE_P(Hosts, Reliability, testing::Values(Disk::kReal, Disk::kFake, Disk::kFakeFileSyncs),
                         [](const testing::TestParamInfo<Disk>& p) { return std::string(disk_name(p.param)); });
#endif

// --- Power cuts: the in-memory host keeps only the writes and renames
// made durable (a file's fsync, a folder's sync, the file system's sync),
// which a killed process, whose writes the page cache keeps, cannot test;
// or, as a file system that writes its folders' entries by itself may, every
// entry and rename but only the bytes made durable. The disk as a power cut
// right after each operation of a fault-free run leaves it: every file old
// or new, none new and then old again, no history file new while a report
// file is old; after the last, every file new. Each state then takes a run
// that brings every history file up to date.
struct PowerCut {
  bool syncfs;        // the host syncs a whole file system; else each file by itself
  bool entries_kept;  // every folder's entries outlive the cut
  const char* name;
};
const PowerCut kPowerCuts[] = {
    {true, false, "syncfs"},
    {false, false, "each file synced"},
    {true, true, "syncfs, entries kept"},
    {false, true, "each file synced, entries kept"},
};

TEST(ReliabilityPowerCut, AfterEveryOperationEveryFileIsOldOrNew) {
  for (const PowerCut& how : kPowerCuts) {
    for (const auto& args : {kFileRun, kPerAreaRun}) {
      FakeHost fake;
      fake.file_system_syncs = how.syncfs;
      FaultBoard board(&fake);
      std::vector<FakeHost> cut;  // cut[k]: the disk after a power cut right after operation k
      RunResult clean = run(board, args, 0, 0, [&](long, HostOp) { cut.push_back(fake.crashed(how.entries_kept)); });
      ASSERT_EQ(clean.code, 0) << clean.err;
      cut.push_back(fake.crashed(how.entries_kept));
      const Versions v = versions_after_clean_run(board);
      std::vector<std::string> failures;
      std::vector<bool> was_new(v.before.size(), false);
      for (size_t k = 0; k < cut.size(); ++k) {
        fake = std::move(cut[k]);
        const std::string context = std::string(how.name) + " " + args[2] + ": power cut after op " +
                                    std::to_string(k) +
                                    (k > 0 ? std::string(" ") + host_op_name(clean.trace[k - 1].op) + " " +
                                                 clean.trace[k - 1].path
                                           : std::string());
        const bool last = k + 1 == cut.size();
        check_outputs(board, v, every_output(v, last ? Want::kNew : Want::kEither), context, &failures);
        bool history_new = false, report_old = false;
        for (size_t o = 0; o < was_new.size(); ++o) {
          const bool changes = v.after[o] != v.before[o];
          const bool now_new = changes && contents(board, static_cast<int>(o)) == v.after[o];
          if (was_new[o] && !now_new) failures.push_back(context + ": " + board.output_paths()[o] + " is old again");
          was_new[o] = now_new;
          if (FaultBoard::is_history_output(static_cast<int>(o))) history_new = history_new || now_new;
          else report_old = report_old || (changes && !now_new);
        }
        if (history_new && report_old) failures.push_back(context + ": a history file is new, a report file old");
        check_recovery(board, args, context, &failures, /*report_temporaries_stay=*/true);
        if (failures.size() > 40) break;
      }
      for (const std::string& f : failures) ADD_FAILURE() << f;
      std::printf("[ reliability ] power cut, %s, %s: %zu points\n", how.name, args[2].c_str(), cut.size());
    }
  }
}

#ifndef _WIN32  // child processes by fork, killed by signals; left out of the Windows tests
// --- Crash points: the process is signalled just before its operation k.

// Only what reset() put there: for a run that is not to change anything.
Versions versions_before_run(const FaultBoard& board) {
  Versions v = versions_after_clean_run(board);
  v.after = v.before;
  return v;
}

// The first and last operation (1-based) of the commit in a fault-free run.
std::pair<long, long> commit_of(const std::vector<OpRole>& roles) {
  long first = 0, last = 0;
  for (size_t i = 0; i < roles.size(); ++i) {
    const Step s = roles[i].step;
    if (s != Step::kCommitCheck && s != Step::kCommitSync && s != Step::kCommitPlace) continue;
    if (first == 0) first = static_cast<long>(i) + 1;
    last = static_cast<long>(i) + 1;
  }
  return {first, last};
}

struct ChildEnd {
  int status = 0;   // as waitpid() tells it
  std::string err;  // the run's standard error, when it ended by itself
};

// Runs the program in a child process on the real board, with the run's
// signal handlers; `signal` comes just before its operation k.
ChildEnd run_child_dying_at(FaultBoard& board, const std::vector<std::string>& args, long k, int signal) {
  std::fflush(nullptr);
  int err_pipe[2];
  if (::pipe(err_pipe) != 0) return {};
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(err_pipe[0]);
    install_signal_handlers();
    RunResult r = run(board, args, 0, 0, [k, signal](long n, HostOp) {
      if (n == k) ::raise(signal);
    });
    ssize_t ignored = ::write(err_pipe[1], r.err.data(), r.err.size());
    (void)ignored;
    ::_exit(r.code & 0xff);
  }
  ::close(err_pipe[1]);
  ChildEnd end;
  char buf[4096];
  for (ssize_t got; (got = ::read(err_pipe[0], buf, sizeof buf)) > 0;) end.err.append(buf, static_cast<size_t>(got));
  ::close(err_pipe[0]);
  ::waitpid(pid, &end.status, 0);
  return end;
}

// Which crash points to try: every operation, or the four around the
// commit (the last before it, its first and last, the first after it).
enum class Points { kEvery, kAroundCommit };

// SIGKILL leaves each file as far as the run had gone: put in place when
// renamed before operation k, else as before (the page cache keeps every
// write). A handled signal before the commit leaves every file as before
// and removes every temporary; one during the commit is held until every
// file is in place, and the run then ends with 128 + its number; one after
// it ends the run at once. SIGINT, the break key, ends it with 255.
void crash_points(const std::vector<std::string>& args, int signal, Points which) {
  FaultBoard board;
  RunResult clean = run(board, args);
  ASSERT_EQ(clean.code, 0);
  const long n = clean.ops;
  const Versions v = versions_after_clean_run(board);
  const std::vector<long> renamed = renames_of(board, clean);
  const auto [commit_first, commit_last] = commit_of(board.classify(clean.trace));
  ASSERT_GT(commit_first, 1);
  ASSERT_LT(commit_last, n) << "the lock is let go of after the commit";
  std::vector<long> points = {commit_first - 1, commit_first, commit_last, commit_last + 1};
  if (which == Points::kEvery) {
    points.clear();
    for (long k = 1; k <= n; ++k) points.push_back(k);
  }
  std::vector<std::string> failures;
  for (long k : points) {
    board.reset();
    const ChildEnd end = run_child_dying_at(board, args, k, signal);
    const std::string context = "signal " + std::to_string(signal) + " at op " + std::to_string(k) + " " +
                                host_op_name(clean.trace[static_cast<size_t>(k - 1)].op) + " " +
                                clean.trace[static_cast<size_t>(k - 1)].path;
    std::vector<Want> want = every_output(v, k < commit_first ? Want::kOld : Want::kNew);
    if (signal == SIGKILL) {
      if (!WIFSIGNALED(end.status) || WTERMSIG(end.status) != SIGKILL) failures.push_back(context + ": not killed");
      for (size_t o = 0; o < want.size(); ++o) want[o] = renamed[o] < k ? Want::kNew : Want::kOld;
    } else {
      const bool held = commit_first <= k && k <= commit_last;
      const int code = held || signal != SIGINT ? 128 + signal : 255;
      if (!WIFEXITED(end.status) || WEXITSTATUS(end.status) != code) {
        failures.push_back(context + ": the exit is not " + std::to_string(code));
      }
      if (held && end.err.find("every file was put in place") == std::string::npos) {
        failures.push_back(context + ": held over the commit without a word: " + end.err);
      }
      check_no_temporaries(board, true, context, &failures);
    }
    check_outputs(board, v, want, context, &failures);
    check_recovery(board, args, context, &failures, /*report_temporaries_stay=*/signal == SIGKILL);
    if (failures.size() > 40) break;
  }
  for (const std::string& f : failures) ADD_FAILURE() << f;
  std::printf("[ reliability ] signal %d, %s: %zu crash points\n", signal, args[2].c_str(), points.size());
}

TEST(ReliabilityCrash, KilledAtEveryOperationEveryFileIsOldOrNew) {
  crash_points(kFileRun, SIGKILL, Points::kEvery);
  crash_points(kPerAreaRun, SIGKILL, Points::kEvery);
}

TEST(ReliabilityCrash, BreakKeyAtEveryOperationLeavesEveryFileAsBeforeOrPutsAllInPlace) {
  crash_points(kFileRun, SIGINT, Points::kEvery);
}

TEST(ReliabilityCrash, TerminatedAtEveryOperationLeavesEveryFileAsBeforeOrPutsAllInPlace) {
  crash_points(kPerAreaRun, SIGTERM, Points::kEvery);
}

// The same handler as SIGTERM's: tried where holding starts and ends.
TEST(ReliabilityCrash, HangUpAroundTheCommitLeavesEveryFileAsBeforeOrPutsAllInPlace) {
  crash_points(kFileRun, SIGHUP, Points::kAroundCommit);
}

// The break key in the real binary just before the commit, when every
// successor and every report file's temporary is there: the run waits for
// the printing program (lp, here a script that takes the whole job, then
// waits for the run to end). The handler removes every one of them, and
// every file is as before.
TEST(ReliabilityCrash, BreakKeyInTheBinaryBeforeTheCommitRemovesEveryTemporary) {
  FaultBoard board;
  testkit::TempDir bin;
  const std::string printed = bin.at("printed");
  testkit::write_file(bin.at("lp"),
                      "#!/bin/sh\n"
                      "cat > '" + printed + ".part' && mv '" + printed + ".part' '" + printed + "'\n"
                      "i=0\n"
                      "while [ $i -lt 1200 ] && kill -0 $PPID 2>/dev/null; do sleep 0.05; i=$((i + 1)); done\n");
  ASSERT_EQ(::chmod(bin.at("lp").c_str(), 0755), 0);
  testkit::Launch how;
  how.args = kPerAreaRun;
  how.cwd = board.root();
  how.env = {{"ZORVANE_DRIVE_C", board.root()}, {"PATH", bin.path() + ":/usr/bin:/bin"}};  // no ZORVANE_PRINTER: lp
  how.minimal_env = true;
  how.stdout_file = bin.at("stdout.txt");
  how.alarm_seconds = 120;  // should this test die, the run does not wait for lp forever
  // Wait (at most a minute) until lp has the whole job: the run then waits
  // for it to end, its files all written and none put in place.
  bool reached = false;
  std::vector<std::string> temporaries;
  how.while_running = [&](int pid) {
    for (int i = 0; i < 6000 && !reached; ++i) {
      reached = testkit::file_exists(printed);
      if (!reached) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (const std::string& dir : board.written_folders()) {
      for (const std::string& name : board.names(dir)) {
        if (testkit::is_temporary(name, true)) temporaries.push_back(name);
      }
    }
    ::kill(pid, SIGINT);
  };
  testkit::Result r = testkit::launch(how);
  ASSERT_EQ(r.not_started, "");
  ASSERT_TRUE(reached) << "lp was not given the whole job";
  // Each area's successor, and the report files of the three areas and the global one.
  EXPECT_EQ(temporaries.size(), 7u) << testing::PrintToString(temporaries);
  EXPECT_EQ(r.exit_code, 255);
  EXPECT_EQ(testkit::read_file(how.stdout_file).find("Runtime error"), std::string::npos);
  std::vector<std::string> failures;
  const Versions v = versions_before_run(board);
  check_outputs(board, v, every_output(v, Want::kOld), "the break key", &failures);
  check_no_temporaries(board, true, "the break key", &failures);
  for (const std::string& f : failures) ADD_FAILURE() << f;
}

#endif  // _WIN32

}  // namespace
}  // namespace zorvane
