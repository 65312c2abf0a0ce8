#include "tests/support/testkit.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "driver/run.h"

namespace zorvane::testkit {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string tmpl = (fs::temp_directory_path() / "zorvane-test-XXXXXX").string();
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (::mkdtemp(buf.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = buf.data();
}

TempDir::~TempDir() {
  std::error_code ec;
  // Restore permissions that a test may have taken away, then remove.
  for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

std::string TempDir::at(const std::string& rel) const { return path_ + "/" + rel; }

ScopedCwd::ScopedCwd(const std::string& dir) : old_(fs::current_path().string()) { fs::current_path(dir); }

ScopedCwd::~ScopedCwd() { fs::current_path(old_); }

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool file_exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

void make_dirs(const std::string& path) { fs::create_directories(path); }

void write_file(const std::string& path, const std::string& bytes) {
  fs::path p(path);
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<std::string> list_dir(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(path)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void set_mtime(const std::string& path, int year, int month, int day) {
  struct tm tm = {};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = 12;
  tm.tm_isdst = -1;
  time_t t = ::mktime(&tm);
  struct timespec times[2] = {{t, 0}, {t, 0}};
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) throw std::runtime_error("utimensat");
}

namespace {

// How a child process starts the real binary: `before_exec` runs in the child
// first (a non-zero return is the child's exit code); `cwd_failed` and
// `exec_failed` are its exit codes when it cannot enter `cwd` or run the binary.
struct Launch {
  std::vector<std::string> base_env;  // name=value
  std::function<int()> before_exec;
  int cwd_failed = 126;
  int exec_failed = 127;
};

Result run_child(const std::vector<std::string>& args, const std::string& cwd,
                 const std::vector<std::pair<std::string, std::string>>& env, const std::string& argv0,
                 const Launch& how) {
  // A variable given in `env` replaces one of the same name from the base.
  std::vector<std::string> envs;
  for (const std::string& kv : how.base_env) {
    bool replaced = false;
    for (const auto& [k, v] : env) replaced = replaced || kv.compare(0, k.size() + 1, k + "=") == 0;
    if (!replaced) envs.push_back(kv);
  }
  for (const auto& [k, v] : env) envs.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> all = {argv0};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argvp;
  for (auto& a : all) argvp.push_back(a.data());
  argvp.push_back(nullptr);
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe");
  // Standard error goes to a file, read once the child is done, so that
  // neither stream can fill up while the other is read.
  char err_name[] = "/tmp/zorvane-stderr-XXXXXX";
  int err_fd = ::mkstemp(err_name);
  if (err_fd < 0) throw std::runtime_error("mkstemp");
  ::unlink(err_name);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err_fd, STDERR_FILENO);
    ::close(err_fd);
    ::close(out[0]);
    ::close(out[1]);
    if (how.before_exec) {
      if (int code = how.before_exec()) ::_exit(code);
    }
    if (::chdir(cwd.c_str()) != 0) ::_exit(how.cwd_failed);
    // ZORVANE_TEST_BINARY runs another build instead (to record expected
    // output with the program as it was before a change).
    const char* binary = ::getenv("ZORVANE_TEST_BINARY");
    ::execve(binary != nullptr ? binary : ZORVANE_BINARY, argvp.data(), envp.data());
    ::_exit(how.exec_failed);
  }
  ::close(out[1]);
  Result r;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    r.out.append(buf, static_cast<size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  ::lseek(err_fd, 0, SEEK_SET);
  for (;;) {
    ssize_t n = ::read(err_fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    r.err.append(buf, static_cast<size_t>(n));
  }
  ::close(err_fd);
  return r;
}

}  // namespace

Result run_binary(const std::vector<std::string>& args, const std::string& cwd,
                  const std::vector<std::pair<std::string, std::string>>& env,
                  const std::string& argv0) {
  Launch how;
  for (const char* keep : {"PATH", "HOME", "TZ", "LANG"}) {
    if (const char* v = ::getenv(keep)) how.base_env.push_back(std::string(keep) + "=" + v);
  }
  return run_child(args, cwd, env, argv0, how);
}

bool run_binary_unprivileged(const std::vector<std::string>& args, const std::string& cwd,
                             const std::vector<std::pair<std::string, std::string>>& env, Result* r,
                             std::string* why) {
  Launch how;
  how.base_env = {"PATH=/usr/bin:/bin"};
  how.before_exec = [] {
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      return 125;
    }
    return 0;
  };
  how.cwd_failed = 124;
  how.exec_failed = 123;
  *r = run_child(args, cwd, env, "zorvane", how);
  if (r->exit_code >= 123 && r->exit_code <= 125) {
    *why = r->exit_code == 125 ? "cannot drop to user nobody" : "user nobody cannot reach the board or the binary";
    return false;
  }
  return true;
}

Result run_in_process(const std::vector<std::string>& args, const std::string& cwd,
                      const InProcess& opts, long* operations) {
  ScopedCwd in_cwd(cwd);
  FaultHost fh(opts.inner != nullptr ? *opts.inner : real_host());
  fh.capture_stdout = true;
  fh.env = opts.env;
  fh.env_only = true;
  fh.fixed_today = opts.today;
  if (opts.fail_at > 0) fh.fail_at(opts.fail_at, opts.fail_errno);
  Result r;
  {
    ScopedHost scope(&fh);
    std::vector<std::string> argv = {"zorvane"};
    argv.insert(argv.end(), args.begin(), args.end());
    r.exit_code = run_main(argv);
  }
  r.out = fh.captured;
  if (operations != nullptr) *operations = fh.operations();
  return r;
}

long nth_op(const std::vector<LoggedOp>& log, HostOp op, int n) {
  for (size_t i = 0; i < log.size(); ++i) {
    if (log[i].op == op && --n == 0) return static_cast<long>(i) + 1;
  }
  return 0;
}

namespace {

// An entry line: "  1 NAME         SIZEK DLS  MM-DD-YY  DESCRIPTION", the
// rank in three columns, the name padded to column 17, then the size in
// kilobytes and the downloads, each right-aligned (wider values push the
// rest of the line on).
bool parse_entry(const std::string& line, std::pair<std::string, int>* row) {
  if (line.size() < 24 || line[3] != ' ' || line[2] < '0' || line[2] > '9') return false;
  size_t k = line.find('K', 17);
  if (k == std::string::npos) return false;
  size_t digits = line.find_first_not_of(' ', k + 1);
  if (digits == std::string::npos || line[digits] < '0' || line[digits] > '9') return false;
  std::string name = line.substr(4, 13);
  name.erase(name.find_last_not_of(' ') + 1);
  *row = {name, std::stoi(line.substr(digits))};
  return true;
}

// The report name of a title line ("... Downloads for BOARD (NAME) as of
// DATE" or "... (NAME) from DATE to DATE"), or false when it is none.
bool parse_title(const std::string& line, std::string* name) {
  if (line.find("Top ") == std::string::npos || line.find(" Downloads for ") == std::string::npos) return false;
  size_t end = line.rfind(") as of ");
  if (end == std::string::npos) end = line.rfind(") from ");
  if (end == std::string::npos) return false;
  size_t start = line.rfind(" (", end);
  if (start == std::string::npos) return false;
  *name = line.substr(start + 2, end - start - 2);
  return true;
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const Report& r) {
  os << "{(" << r.name << ") [" << r.desc << "]";
  for (const auto& [n, d] : r.rows) os << " " << n << ":" << d;
  return os << "}";
}

std::vector<Report> parse_reports(const std::string& out) {
  std::vector<std::string> lines = crlf_split(out);
  std::vector<Report> found;
  for (size_t i = 0; i < lines.size(); ++i) {
    Report r;
    if (!parse_title(lines[i], &r.name)) continue;
    // Above the title: an empty line, the description, an empty line.
    if (i >= 2 && lines[i - 1].empty() && !lines[i - 2].empty()) r.desc = lines[i - 2];
    // Below it: an empty line, the heading, the dashes, then the entries.
    for (size_t k = i + 4; k < lines.size(); ++k) {
      std::pair<std::string, int> row;
      if (!parse_entry(lines[k], &row)) break;
      r.rows.push_back(row);
      r.lines.push_back(lines[k]);
    }
    found.push_back(r);
  }
  return found;
}

std::vector<std::pair<std::string, int>> report_rows(const std::string& out, const std::string& name) {
  for (const Report& r : parse_reports(out)) {
    if (r.name == name) return r.rows;
  }
  return {};
}

std::vector<std::string> crlf_split(const std::string& out, bool* well_formed) {
  std::vector<std::string> lines;
  bool ok = true;
  size_t at = 0;
  while (at < out.size()) {
    size_t end = out.find("\r\n", at);
    if (end == std::string::npos) {
      ok = false;
      end = out.size();
    }
    lines.push_back(out.substr(at, end - at));
    if (lines.back().find('\n') != std::string::npos) ok = false;
    at = end + 2;
  }
  if (well_formed != nullptr) *well_formed = ok;
  return lines;
}

std::string crlf_lines(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

}  // namespace zorvane::testkit
