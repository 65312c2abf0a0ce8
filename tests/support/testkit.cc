#include "tests/support/testkit.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <chrono>
#include <random>
#else
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "driver/run.h"

extern char** environ;

namespace zorvane::testkit {

namespace fs = std::filesystem;

#ifdef _WIN32
namespace {

// The tests hand temporary paths to the program as DOS names, where "C:"
// would name a DOS drive. So on Windows they are written from the root of
// the current drive, with "/" as the program joins paths ("/Users/.../Temp/
// zorvane-test-..."), and the tests run with the temporary folder's drive
// current. Under Wine a path from "/" is a Unix path instead, so there the
// temporary folders are made in the Unix /tmp, named as on Linux.
bool under_wine() {
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

const bool g_on_temp_drive = [] {
  std::error_code ec;
  if (!under_wine()) fs::current_path(fs::temp_directory_path(ec), ec);
  return !ec;
}();

std::string without_drive(const std::string& path) {
  (void)g_on_temp_drive;
  std::string p = path.size() >= 2 && path[1] == ':' ? path.substr(2) : path;
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  return p;
}

}  // namespace

std::string temp_parent() { return under_wine() ? std::string("/tmp") : without_drive(fs::temp_directory_path().string()); }

std::string make_temp_dir(const std::string& parent, const std::string& prefix) {
  // No mkdtemp: a random name, taken only if create_directory made it new.
  static std::mt19937_64 gen(std::random_device{}() ^
                             static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  const char* digits = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix;
    for (int i = 0; i < 6; ++i) name += digits[gen() % 36];
    std::string p = without_drive(parent) + "/" + name;
    std::error_code ec;
    if (fs::create_directory(p, ec)) return p;
  }
  throw std::runtime_error("cannot make a temporary directory in " + parent);
}
#else
std::string temp_parent() { return fs::temp_directory_path().string(); }

std::string make_temp_dir(const std::string& parent, const std::string& prefix) {
  std::string tmpl = parent + "/" + prefix + "XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (::mkdtemp(buf.data()) == nullptr) throw std::runtime_error("mkdtemp " + tmpl);
  return buf.data();
}
#endif

TempDir::TempDir() : path_(make_temp_dir(temp_parent(), "zorvane-test-")) {}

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
#ifdef _WIN32
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
#else
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
#endif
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
#ifdef _WIN32
  std::error_code ec;
  fs::last_write_time(path, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(t)), ec);
  if (ec) throw std::runtime_error("last_write_time " + path);
#else
  struct timespec times[2] = {{t, 0}, {t, 0}};
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) throw std::runtime_error("utimensat");
#endif
}

#ifdef _WIN32
// The Windows build has no launcher: the end-to-end tests that start the
// binary are run from the Linux tests against zorvane.exe instead.
Result launch(const Launch&) {
  Result r;
  r.not_started = "starting the binary is not built into the Windows tests";
  return r;
}
#else
namespace {

// The stage at which a child could not start the program, with its errno,
// sent back to the parent through a pipe that exec closes.
struct StartFailure {
  int stage;
  int err;
};
enum Stage { kStdout = 1, kDropPrivileges, kCwd, kExec };

const char* stage_text(int stage) {
  switch (stage) {
    case kStdout: return "cannot open its standard output file";
    case kDropPrivileges: return "cannot drop to user nobody";
    case kCwd: return "cannot enter its start directory";
    default: return "cannot run the program";
  }
}

}  // namespace

Result launch(const Launch& how) {
  std::vector<std::string> envs;
  if (how.minimal_env) {
    envs.push_back("PATH=/usr/bin:/bin");
  } else {
    for (const char* keep : {"PATH", "HOME", "TZ", "LANG"}) {
      if (const char* v = ::getenv(keep)) envs.push_back(std::string(keep) + "=" + v);
    }
  }
  // The settings of a launcher that ZORVANE_TEST_BINARY names (Wine's and
  // tests/tools/wine_launcher.cc's) pass through either environment.
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string kv = *e;
    if (kv.starts_with("WINE") || kv.starts_with("ZORVANE_WINE_")) envs.push_back(kv);
  }
  for (const auto& [k, v] : how.env) {
    std::erase_if(envs, [&k](const std::string& kv) { return kv.compare(0, k.size() + 1, k + "=") == 0; });
    envs.push_back(k + "=" + v);
  }
  std::vector<char*> envp;
  for (auto& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> all = {how.argv0};
  all.insert(all.end(), how.args.begin(), how.args.end());
  std::vector<char*> argvp;
  for (auto& a : all) argvp.push_back(a.data());
  argvp.push_back(nullptr);
  // ZORVANE_TEST_BINARY runs another build of the program instead (to record
  // expected output with the program as it was before a change).
  const char* other = ::getenv("ZORVANE_TEST_BINARY");
  const std::string program = !how.program.empty() ? how.program
                              : other != nullptr   ? std::string(other)
                                                   : std::string(ZORVANE_BINARY);
  const bool capture = how.stdout_file.empty();
  // Wine runs a program only as the owner of its prefix, so the Windows build
  // cannot be run as user nobody: such a run is one that could not start.
  if (how.unprivileged && ::geteuid() == 0 && other != nullptr && how.program.empty() &&
      ::getenv("ZORVANE_WINE_EXE") != nullptr) {
    Result r;
    r.not_started = "cannot drop to user nobody: under Wine the program runs as the owner of the Wine prefix";
    return r;
  }

  int out[2] = {-1, -1};
  // Standard error goes to a file, read once the child is done, so that
  // neither stream can fill up while the other is read.
  char err_name[] = "/tmp/zorvane-stderr-XXXXXX";
  int err_fd = ::mkstemp(err_name);
  if (err_fd < 0) throw std::runtime_error("mkstemp");
  ::unlink(err_name);
  int status_pipe[2];
  if (capture && ::pipe(out) != 0) throw std::runtime_error("pipe");
  if (::pipe2(status_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe2");
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    ::close(status_pipe[0]);
    ::dup2(err_fd, STDERR_FILENO);
    ::close(err_fd);
    auto fail = [&](int stage) {
      StartFailure f{stage, errno};
      ssize_t ignored = ::write(status_pipe[1], &f, sizeof f);
      (void)ignored;
      ::_exit(127);
    };
    if (capture) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::close(out[1]);
    } else {
      int fd = ::open(how.stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0) fail(kStdout);
      ::dup2(fd, STDOUT_FILENO);
      ::close(fd);
    }
    if (how.unprivileged && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      fail(kDropPrivileges);
    }
    if (::chdir(how.cwd.c_str()) != 0) fail(kCwd);
    if (how.alarm_seconds > 0) ::alarm(how.alarm_seconds);
    ::execve(program.c_str(), argvp.data(), envp.data());
    fail(kExec);
  }
  ::close(status_pipe[1]);
  if (capture) ::close(out[1]);
  Result r;
  StartFailure failure{};
  ssize_t got;
  do {
    got = ::read(status_pipe[0], &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  ::close(status_pipe[0]);
  if (got == static_cast<ssize_t>(sizeof failure)) {
    r.not_started = std::string(stage_text(failure.stage)) + ": " + std::strerror(failure.err);
  } else if (how.while_running) {
    how.while_running(pid);
  }
  if (capture) {
    char buf[65536];
    for (;;) {
      ssize_t n = ::read(out[0], buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      r.out.append(buf, static_cast<size_t>(n));
    }
    ::close(out[0]);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (r.not_started.empty()) r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  ::lseek(err_fd, 0, SEEK_SET);
  char ebuf[65536];
  for (;;) {
    ssize_t n = ::read(err_fd, ebuf, sizeof ebuf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    r.err.append(ebuf, static_cast<size_t>(n));
  }
  ::close(err_fd);
  return r;
}

#endif  // _WIN32

Result run_binary(const std::vector<std::string>& args, const std::string& cwd,
                  const std::vector<std::pair<std::string, std::string>>& env,
                  const std::string& argv0) {
  Launch how;
  how.args = args;
  how.cwd = cwd;
  how.env = env;
  how.argv0 = argv0;
  return launch(how);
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
