// Every operation of a history-mode run, failed in turn. For a run with
// per-area reports, a report file and the printer (and for one with a
// report file per area), operation k of the run fails with each host error
// that stands for that kind of operation; the run must end as the board's
// rules say (the silent skip, the early end, or the fatal line with the
// error number), and every area's history file must be whole: its old
// contents, or its new ones; no report file's temporary may be left. Then
// the board, left as the failed run left it, must take a fault-free run that
// brings every history file up to date and leaves no temporary at all.
//
// Runs over the real file system (a temporary directory) and over FakeHost;
// both must see the same operations.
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

// What the diagnostic of a fatal end must name for a failure of a file in
// `role`: the file's DOS name, or the device.
std::string named_in_diagnostic(const OpRole& r) {
  const std::string area = std::to_string(r.area);
  switch (r.role) {
    case testkit::Role::kConfig: return "CONFIG.BBS";
    case testkit::Role::kDefFile: return "FILE1.DEF";
    case testkit::Role::kDirFile: return "AREA" + area + ".DIR";
    case testkit::Role::kHistory: return "AREA" + area + ".DLS";
    case testkit::Role::kSuccessor: return "AREA" + area + ".$$$";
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

// The host the enumeration's runs go through.
enum class Disk { kReal, kFake };

const char* disk_name(Disk d) { return d == Disk::kFake ? "FakeHost" : "RealDisk"; }

void PrintTo(Disk d, std::ostream* os) { *os << disk_name(d); }

class Reliability : public testing::TestWithParam<Disk> {
 protected:
  std::unique_ptr<FakeHost> fake_ = GetParam() == Disk::kFake ? std::make_unique<FakeHost>() : nullptr;
  FaultBoard board_{fake_.get()};

  // Each area's history file is its old or its new contents; `want_new` says which.
  void check_history(const std::vector<bool>& want_new, const std::string& context,
                     std::vector<std::string>* failures) {
    for (int a = 1; a <= FaultBoard::kAreas; ++a) {
      std::string got;
      bool have = board_.read(board_.dls_path(a), &got);
      bool had_old = board_.has_old_dls(a);
      std::string want = want_new[a] ? board_.new_dls(a) : board_.old_dls(a);
      bool ok = want_new[a] || had_old ? have && got == want : !have;
      if (!ok) {
        failures->push_back(context + ": area " + std::to_string(a) + " history is " +
                            (have ? (got == board_.old_dls(a) ? "old" : got == board_.new_dls(a) ? "new" : "DAMAGED")
                                  : "MISSING") +
                            ", expected " + (want_new[a] ? "new" : "old"));
      }
    }
  }

  // The follow-up run on the board as a failed run left it.
  void check_recovery(const std::vector<std::string>& args, const std::string& context,
                      std::vector<std::string>* failures) {
    RunResult again = run(board_, args);
    if (again.code != 0) {
      failures->push_back(context + ": the next run ends with " + std::to_string(again.code) + ": " + again.out.substr(again.out.size() > 80 ? again.out.size() - 80 : 0));
    }
    check_history({false, true, true, true}, context + " then a clean run", failures);
    check_no_temporaries(true, context + ": a clean run", failures);
  }

  // One listing of each folder the run writes in: no report file's
  // temporary is left, and with `successors` no NAME.$$$ either.
  void check_no_temporaries(bool successors, const std::string& context, std::vector<std::string>* failures) {
    for (const std::string& dir : board_.written_folders()) {
      for (const std::string& n : board_.names(dir)) {
        if (testkit::is_temporary(n, successors)) failures->push_back(context + " left " + dir + "/" + n);
      }
    }
  }

  void enumerate(const std::vector<std::string>& args) {
    RunResult clean = run(board_, args);
    ASSERT_EQ(clean.code, 0) << clean.out;
    std::vector<std::string> failures;
    check_history({false, true, true, true}, "fault-free run", &failures);
    check_no_temporaries(true, "the fault-free run", &failures);
    std::string report;
    if (board_.read(board_.root() + "/REPORT.TXT", &report) || board_.read(board_.root() + "/Global.TXT", &report)) {
      // History-mode counts: growth since the last run, a counter that went
      // down gives 0 (and is not listed), a file without history its full counter.
      std::vector<std::pair<std::string, int>> want = {
          {"ONE.ARC", 60}, {"ALPHA.ZIP", 30}, {"GAMMA.ZIP", 12}, {"NEW.ZIP", 8}, {"NEWER.ZIP", 1}};
      EXPECT_EQ(testkit::report_rows(report, "Global"), want);
    } else {
      ADD_FAILURE() << "no global report";
    }
    std::string printed;
    ASSERT_TRUE(board_.read(board_.printer(), &printed));
    EXPECT_TRUE(printed.ends_with("\f\r\n"));

    const long n = clean.ops;
    ASSERT_EQ(static_cast<size_t>(n), clean.trace.size());
    std::vector<OpRole> roles = board_.classify(clean.trace);
    if (std::getenv("ZORVANE_TRACE_DUMP") != nullptr) {
      for (size_t i = 0; i < roles.size(); ++i) std::printf("%4zu %s\n", i + 1, describe(clean.trace[i], roles[i]).c_str());
    }
    // The operation number of each area's rename: the history is new from then on.
    std::vector<long> renamed(FaultBoard::kAreas + 1, n + 1);
    for (long i = 0; i < n; ++i) {
      if (clean.trace[static_cast<size_t>(i)].op == HostOp::kRename && roles[static_cast<size_t>(i)].role == testkit::Role::kSuccessor) renamed[static_cast<size_t>(roles[static_cast<size_t>(i)].area)] = i + 1;
    }
    for (int a = 1; a <= FaultBoard::kAreas; ++a) {
      ASSERT_LE(renamed[static_cast<size_t>(a)], n) << "area " << a << " is renamed";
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
        std::vector<bool> want_new(FaultBoard::kAreas + 1, true);
        switch (want.end) {
          case Expected::End::kUnclassified:
            failures.push_back(context + ": no rule for this operation");
            continue;
          case Expected::End::kNormal:
            if (r.code != 0 || r.out != clean.out) failures.push_back(context + ": a short read changed the run");
            break;
          case Expected::End::kSilent: {
            // With every area skipped nothing was scanned: that run has failed
            // (exit 1, its reason the last line on standard error).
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
            for (int a : want.skipped) want_new[static_cast<size_t>(a)] = false;
            break;
          }
          case Expected::End::kEarly:
            if (r.code != 1 || !r.out.ends_with(want.message + "\r\n")) {
              failures.push_back(context + ": expected the early end \"" + want.message + "\", got exit " +
                                 std::to_string(r.code));
            }
            for (int a = 1; a <= FaultBoard::kAreas; ++a) want_new[static_cast<size_t>(a)] = false;
            break;
          case Expected::End::kFatal: {
            bool line_ok = false;
            for (uint32_t s : want.sites) line_ok = line_ok || r.out.ends_with(fatal_text(want.number, s));
            if (r.code != want.number || !line_ok) {
              std::string last = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
              failures.push_back(context + ": expected " + fatal_text(want.number, want.sites[0]) + " exit " +
                                 std::to_string(want.number) + ", got exit " + std::to_string(r.code) + ": " + last);
            }
            for (int a = 1; a <= FaultBoard::kAreas; ++a) {
              want_new[static_cast<size_t>(a)] = renamed[static_cast<size_t>(a)] < k;
            }
            // Its diagnostic, the last line on standard error, says what failed.
            const std::string named = named_in_diagnostic(role);
            const size_t last_line = r.err.rfind('\n', r.err.size() >= 2 ? r.err.size() - 2 : 0);
            const std::string diag = r.err.substr(last_line == std::string::npos ? 0 : last_line + 1);
            if (!diag.starts_with("zorvane: error: ") || diag.find(named) == std::string::npos) {
              failures.push_back(context + ": the diagnostic does not name " + named + ": " + diag);
            }
            break;
          }
        }
        check_history(want_new, context, &failures);
        check_no_temporaries(false, context + ": the failed run", &failures);
        check_recovery(args, context, &failures);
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
INSTANTIATE_TEST_SUITE_P(Hosts, Reliability, testing::Values(Disk::kFake),
                         [](const testing::TestParamInfo<Disk>& p) { return std::string(disk_name(p.param)); });
#else
INSTANTIATE_TEST_SUITE_P(Hosts, Reliability, testing::Values(Disk::kReal, Disk::kFake),
                         [](const testing::TestParamInfo<Disk>& p) { return std::string(disk_name(p.param)); });
#endif

#ifndef _WIN32  // child processes by fork, killed by signals; left out of the Windows tests
// --- Crash points: the process dies at operation k, with no chance to tidy up.

// Runs the program in a child process on the real board; the child is
// killed by `signal` just before its operation k. Returns the wait status.
int run_child_dying_at(FaultBoard& board, const std::vector<std::string>& args, long k, int signal) {
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    install_signal_handlers();
    run(board, args, 0, 0, [k, signal](long n, HostOp) {
      if (n == k) ::raise(signal);
    });
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

void crash_points(const std::vector<std::string>& args, int signal) {
  FaultBoard board;
  RunResult clean = run(board, args);
  ASSERT_EQ(clean.code, 0);
  const long n = clean.ops;
  std::vector<std::string> failures;
  for (long k = 1; k <= n; ++k) {
    board.reset();
    int status = run_child_dying_at(board, args, k, signal);
    std::string context = "killed by signal " + std::to_string(signal) + " at op " + std::to_string(k) + " " +
                          host_op_name(clean.trace[static_cast<size_t>(k - 1)].op) + " " +
                          clean.trace[static_cast<size_t>(k - 1)].path;
    if (signal == SIGKILL) {
      if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) failures.push_back(context + ": not killed");
    } else {
      // The break key ends the run at once with exit code 255.
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 255) failures.push_back(context + ": exit is not 255");
    }
    for (int a = 1; a <= FaultBoard::kAreas; ++a) {
      std::string got;
      bool have = board.read(board.dls_path(a), &got);
      bool ok = have ? got == board.old_dls(a) || got == board.new_dls(a) : !board.has_old_dls(a);
      if (!ok) failures.push_back(context + ": area " + std::to_string(a) + " history lost or damaged");
    }
    // The next run replaces any successor file left behind.
    RunResult again = run(board, args);
    if (again.code != 0) failures.push_back(context + ": the next run fails: " + again.out);
    for (int a = 1; a <= FaultBoard::kAreas; ++a) {
      std::string got;
      if (!board.read(board.dls_path(a), &got) || got != board.new_dls(a)) {
        failures.push_back(context + ": the next run leaves area " + std::to_string(a) + " out of date");
      }
    }
    if (failures.size() > 40) break;
  }
  for (const std::string& f : failures) ADD_FAILURE() << f;
  std::printf("[ reliability ] %s: %ld crash points\n", signal == SIGKILL ? "SIGKILL" : "SIGINT", n);
}

TEST(ReliabilityCrash, KilledAtEveryOperationTheHistoryStaysWhole) {
  crash_points(kFileRun, SIGKILL);
  crash_points(kPerAreaRun, SIGKILL);
}

TEST(ReliabilityCrash, BreakKeyAtEveryOperationEndsWith255AndTheHistoryStaysWhole) {
  crash_points(kFileRun, SIGINT);
}

// The break key in the real binary, in the middle of a history run: the
// report file of area 2 is a FIFO that nobody reads, so the run stops there,
// after area 2's history is rewritten and before area 3 is scanned.
TEST(ReliabilityCrash, BreakKeyInTheBinaryMidRunEndsWith255AndTheHistoryStaysWhole) {
  FaultBoard board;
  ASSERT_EQ(::mkfifo((board.root() + "/AREA2.TXT").c_str(), 0644), 0);
  testkit::Launch how;
  how.args = kPerAreaRun;
  how.cwd = board.root();
  how.env = board.env();
  how.minimal_env = true;
  how.stdout_file = board.root() + "/stdout.txt";
  how.alarm_seconds = 120;  // should this test die, the run does not wait for a reader forever
  // Wait (at most a minute) until area 2 has its new history: the run is then
  // at, or about to be at, the open of the FIFO.
  bool reached = false;
  how.while_running = [&](int pid) {
    std::string got;
    for (int i = 0; i < 6000 && !reached; ++i) {
      reached = board.read(board.dls_path(2), &got) && got == board.new_dls(2);
      if (!reached) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGINT);
  };
  testkit::Result r = testkit::launch(how);
  ASSERT_EQ(r.not_started, "");
  ASSERT_TRUE(reached) << "the run did not reach area 2";
  EXPECT_EQ(r.exit_code, 255);
  EXPECT_EQ(testkit::read_file(how.stdout_file).find("Runtime error"), std::string::npos);
  std::string got;
  ASSERT_TRUE(board.read(board.dls_path(1), &got));
  EXPECT_EQ(got, board.new_dls(1));
  EXPECT_FALSE(board.read(board.dls_path(3), &got)) << "area 3 is never reached";
}

#endif  // _WIN32

}  // namespace
}  // namespace zorvane
