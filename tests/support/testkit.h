// Helpers for tests: a temporary directory that cleans up after itself,
// whole-file reads and writes, the real binary run in a child process, the
// program run in-process with captured output and a fixed date, and the
// reports of a run read back.
#ifndef ZORVANE_TESTS_SUPPORT_TESTKIT_H_
#define ZORVANE_TESTS_SUPPORT_TESTKIT_H_

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/fault_host.h"

namespace zorvane::testkit {

// Makes a new, empty directory PARENT/PREFIX followed by a unique suffix,
// and returns its path (mkdtemp on POSIX).
std::string make_temp_dir(const std::string& parent, const std::string& prefix);
// The folder the tests' temporary directories go in.
std::string temp_parent();

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // path() + "/" + rel
  std::string at(const std::string& rel) const;

 private:
  std::string path_;
};

// Makes `dir` the current directory while it lives, then goes back.
class ScopedCwd {
 public:
  explicit ScopedCwd(const std::string& dir);
  ~ScopedCwd();
  ScopedCwd(const ScopedCwd&) = delete;
  ScopedCwd& operator=(const ScopedCwd&) = delete;

 private:
  std::string old_;
};

std::string read_file(const std::string& path);
bool file_exists(const std::string& path);
// Creates parent directories as needed.
void write_file(const std::string& path, const std::string& bytes);
void make_dirs(const std::string& path);
// Names in a directory, sorted.
std::vector<std::string> list_dir(const std::string& path);
// Sets a file's modification time to local noon of the given date.
void set_mtime(const std::string& path, int year, int month, int day);

struct Result {
  int exit_code = -1;  // the exit status, or 128 + the signal that ended it; -1: it did not start
  std::string out;     // standard output, when captured
  std::string err;     // standard error
  std::string not_started;  // why the program could not be started as asked; "" when it ran
};

// How to start a program (the real binary unless told otherwise) in a child process.
struct Launch {
  std::vector<std::string> args;  // after argv[0]
  std::string cwd;                // the directory it starts in
  std::string argv0 = "zorvane";
  std::string program;            // "": the zorvane binary
  // Added to the environment: a clean one, with PATH, HOME, TZ and LANG kept
  // from the tests' own; with `minimal_env`, only PATH=/usr/bin:/bin. A
  // variable given here replaces a kept one of the same name.
  std::vector<std::pair<std::string, std::string>> env;
  bool minimal_env = false;
  // As user "nobody" when the tests run as root, so that permission bits hold.
  bool unprivileged = false;
  // Standard output goes to this file (created or emptied); "": into Result::out.
  std::string stdout_file;
  unsigned alarm_seconds = 0;  // SIGALRM ends the child after this long; 0: never
  // Called in the parent with the child's pid once the program runs (the
  // launcher waits for it afterwards). The captured output is read after the
  // hook returns, so a hook that waits for the child should send its output
  // to a file.
  std::function<void(int pid)> while_running;
};
Result launch(const Launch& how);

// launch() of the zorvane binary with `args` in `cwd`, with extra
// environment variables.
Result run_binary(const std::vector<std::string>& args, const std::string& cwd,
                  const std::vector<std::pair<std::string, std::string>>& env = {},
                  const std::string& argv0 = "zorvane");

// Runs the program in-process in directory `cwd` with captured standard
// output, the given environment and today's date fixed.
struct InProcess {
  std::vector<std::pair<std::string, std::string>> env;
  HostDate today{2026, 12, 22};
  // Operation number to fail (0: none) and the errno to fail it with.
  long fail_at = 0;
  int fail_errno = 0;
  // The host the run goes through (a test's own wrapper); null: the real machine.
  Host* inner = nullptr;
};
Result run_in_process(const std::vector<std::string>& args, const std::string& cwd,
                      const InProcess& opts = InProcess(), long* operations = nullptr);

// The number (from 1) of the n-th operation of kind `op` in a FaultHost's
// log, or 0 when the log has fewer.
long nth_op(const std::vector<LoggedOp>& log, HostOp op, int n = 1);

// One report as a run writes it without colour codes.
struct Report {
  std::string name;  // between the parentheses of its title
  std::string desc;  // the (centred) description line above the title, as written; "" without one
  std::vector<std::pair<std::string, int>> rows;  // file name and downloads of each entry
  std::vector<std::string> lines;                 // the entry lines as written
  bool operator==(const Report&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Report& r);

// Every report in a run's output or a report file, in order.
std::vector<Report> parse_reports(const std::string& out);
// The rows of the first report named `name` ("UP", "Global"); none when there is no such report.
std::vector<std::pair<std::string, int>> report_rows(const std::string& out, const std::string& name);

// The lines of `out`, each without its CR LF. *well_formed, when given, is
// false when a line holds a bare LF or the last one lacks its CR LF.
std::vector<std::string> crlf_split(const std::string& out, bool* well_formed = nullptr);

// "a\r\nb\r\n" from {"a", "b"}.
std::string crlf_lines(const std::vector<std::string>& lines);

}  // namespace zorvane::testkit

#endif  // ZORVANE_TESTS_SUPPORT_TESTKIT_H_
