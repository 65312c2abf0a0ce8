// Stands in for the Linux binary in the end-to-end tests (ZORVANE_TEST_BINARY)
// and runs the Windows build under Wine instead: the same arguments, standard
// streams, current directory and exit code, with the host paths that the
// tests put in the environment turned into Windows paths on Wine's drive Z:
// (which is the host's /).
//
// Host paths in the program's diagnostics are Windows paths on Z:, which the
// launcher writes back as the host paths they are ("Z:\tmp\x\A.DIR" as
// "/tmp/x/A.DIR"), so that the tests' expected standard error applies to
// both builds; standard output passes untouched. For that the launcher stays
// the program's parent: it passes on SIGTERM, SIGHUP, SIGINT and SIGQUIT,
// ends the program on SIGALRM or when it is killed itself, and ends as the
// program did.
//
// The program names itself from argv[0], so the Windows program is started as
// a hard link to it named after this launcher's argv[0] (with ".exe" added
// when it lacks one): argv[0] "zorvane" runs zorvane.exe, "/opt/bbs/REPORTS.EXE"
// runs REPORTS.EXE. The links are kept beside zorvane.exe, in wine-names/.
//
// Settings, from the environment:
//   ZORVANE_WINE_EXE     the Windows build's zorvane.exe (required)
//   WINEPREFIX           the Wine prefix to run in (required: never ~/.wine)
//   ZORVANE_WINE_LOADER  Wine's loader (default /usr/lib/wine/wine64, else wine)
// The child gets WINEDEBUG=-all unless the environment sets it.
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "wine_launcher: %s\n", what.c_str());
  std::exit(127);
}

std::string env_or(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::string(v) : fallback;
}

bool ends_with_exe(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return tail == ".exe";
}

// Variables whose value is a host path: ZORVANE_DRIVE_<letter>,
// ZORVANE_DOSBOX_CONF and ZORVANE_PRINTER.
bool holds_host_path(const std::string& name) {
  if (name == "ZORVANE_DOSBOX_CONF" || name == "ZORVANE_PRINTER") return true;
  const std::string drive = "ZORVANE_DRIVE_";
  return name.size() == drive.size() + 1 && name.compare(0, drive.size(), drive) == 0 &&
         std::isalpha(static_cast<unsigned char>(name.back()));
}

// An absolute host path as Wine names it on drive Z:; anything else as it is
// (a relative path means the same there, and "~/" is the program's to expand).
std::string windows_path(const std::string& host) {
  if (host.empty() || host[0] != '/') return host;
  std::string w = "Z:" + host;
  for (char& c : w) {
    if (c == '/') c = '\\';
  }
  return w;
}

// A hard link to `exe` named `name` in `dir`, made anew when it is missing or
// is not `exe` any more (a rebuild writes a new file). Made under a private
// name and renamed into place, so that runs at once never see a half-made one.
std::string link_named(const std::string& exe, const std::string& dir, const std::string& name) {
  struct stat want, have;
  if (::stat(exe.c_str(), &want) != 0) fail("cannot find " + exe + ": " + std::strerror(errno));
  const std::string path = dir + "/" + name;
  if (::stat(path.c_str(), &have) == 0 && have.st_ino == want.st_ino && have.st_dev == want.st_dev) return path;
  if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) fail("cannot create " + dir + ": " + std::strerror(errno));
  const std::string temp = path + ".new." + std::to_string(::getpid());
  ::unlink(temp.c_str());
  if (::link(exe.c_str(), temp.c_str()) != 0) fail("cannot link " + exe + " to " + temp + ": " + std::strerror(errno));
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    fail("cannot rename " + temp + ": " + std::strerror(errno));
  }
  return path;
}

// `text` with each host path on Wine's drive Z: written as the host path it
// is. Such a path starts "Z:\" followed by the name of a folder in the
// host's /, and ends before a blank, a parenthesis, a comma, a semicolon, a
// colon or a quote (which the program's messages put after a path).
std::string host_paths_back(const std::string& text) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t z = text.find("Z:\\", at);
    if (z == std::string::npos) break;
    size_t end = z + 3;
    while (end < text.size() && std::strchr(" \t\r\n():,;\"'", text[end]) == nullptr) ++end;
    std::string path = text.substr(z + 2, end - z - 2);
    for (char& c : path) {
      if (c == '\\') c = '/';
    }
    const std::string top = path.substr(0, path.find('/', 1));
    struct stat st;
    out.append(text, at, z - at);
    out += top.size() > 1 && ::stat(top.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? path : text.substr(z, end - z);
    at = end;
  }
  out.append(text, at, std::string::npos);
  return out;
}

pid_t child = -1;
volatile sig_atomic_t signalled = 0;

void pass_on(int sig) {
  signalled = 1;
  if (child > 0) ::kill(child, sig == SIGALRM ? SIGKILL : sig);
}

void write_all(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A signal that met a write blocked on a full pipe gives up the rest:
    // the launcher must not outlive the program it passed the signal on to.
    if (n < 0 && errno == EINTR && !signalled) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string exe = env_or("ZORVANE_WINE_EXE", "");
  if (exe.empty()) fail("ZORVANE_WINE_EXE names no zorvane.exe");
  if (env_or("WINEPREFIX", "").empty()) fail("WINEPREFIX is not set");
  std::string loader = env_or("ZORVANE_WINE_LOADER", "");
  if (loader.empty()) loader = ::access("/usr/lib/wine/wine64", X_OK) == 0 ? "/usr/lib/wine/wine64" : "wine";

  std::string name = argc > 0 && argv[0][0] != '\0' ? argv[0] : "zorvane";
  name = name.substr(name.find_last_of('/') + 1);
  // Started by its own name (sh's exec "$@" of ZORVANE_TEST_BINARY): the
  // program's own name, as the Linux binary would have.
  if (name.empty() || name == "zorvane_wine_launcher") name = "zorvane";
  if (!ends_with_exe(name)) name += ".exe";
  const size_t slash = exe.find_last_of('/');
  const std::string exe_dir = slash == std::string::npos ? "." : exe.substr(0, slash);
  const std::string program = link_named(exe, exe_dir + "/wine-names", name);

  std::vector<std::string> envs;
  bool has_debug = false;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string kv = *e;
    const size_t eq = kv.find('=');
    const std::string key = kv.substr(0, eq);
    if (key == "WINEDEBUG") has_debug = true;
    if (eq != std::string::npos && holds_host_path(key)) kv = key + "=" + windows_path(kv.substr(eq + 1));
    envs.push_back(kv);
  }
  if (!has_debug) envs.push_back("WINEDEBUG=-all");
  std::vector<char*> envp;
  for (std::string& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::vector<std::string> args = {loader, program};
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  std::vector<char*> argvp;
  for (std::string& a : args) argvp.push_back(a.data());
  argvp.push_back(nullptr);
  // A standard stream closed at the start: Wine would take its descriptor
  // for a file of its own, and the program would write there. A Windows
  // program knows no descriptor numbers; it gets /dev/null (NUL) instead.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) < 0 && ::open("/dev/null", O_RDWR) != fd) fail("cannot open /dev/null");
  }
  auto run = [&] {
    if (loader.find('/') != std::string::npos) {
      ::execve(loader.c_str(), argvp.data(), envp.data());
    } else {
      ::execvpe(loader.c_str(), argvp.data(), envp.data());
    }
    fail("cannot run " + loader + ": " + std::strerror(errno));
  };
  int err[2];
  if (::pipe2(err, O_CLOEXEC) != 0) fail(std::string("pipe: ") + std::strerror(errno));
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGALRM}) {
    struct sigaction sa = {};
    sa.sa_handler = pass_on;
    ::sigaction(sig, &sa, nullptr);
  }
  child = ::fork();
  if (child < 0) fail(std::string("fork: ") + std::strerror(errno));
  if (child == 0) {
    const pid_t parent = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(137);
    ::dup2(err[1], STDERR_FILENO);
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGALRM}) ::signal(sig, SIG_DFL);
    run();
  }
  ::close(err[1]);
  // Read until the program has ended and what it wrote is drained: a process
  // Wine starts beside it (its services, on a prefix's first start) may keep
  // the pipe open long after.
  std::string pending;
  char buf[4096];
  int status = 0;
  bool ended = false;
  for (;;) {
    struct pollfd p = {err[0], POLLIN, 0};
    const int ready = ::poll(&p, 1, ended ? 0 : 20);
    if (ready < 0 && errno == EINTR) continue;
    if (ready > 0) {
      ssize_t n = ::read(err[0], buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n > 0) {
        pending.append(buf, static_cast<size_t>(n));
        const size_t line_end = pending.rfind('\n');
        if (line_end != std::string::npos) {
          write_all(STDERR_FILENO, host_paths_back(pending.substr(0, line_end + 1)));
          pending.erase(0, line_end + 1);
        }
        continue;
      }
      if (!ended) {  // end of file: every writer is gone
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        ended = true;
      }
      break;
    }
    if (ended) break;  // drained
    pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) ended = true;
  }
  write_all(STDERR_FILENO, host_paths_back(pending));
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // Ended by a signal: so is the launcher, for the tests to see.
  const int sig = WTERMSIG(status);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
  return 128 + sig;
}
