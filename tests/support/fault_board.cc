#include "tests/support/fault_board.h"

#include <cerrno>
#include <filesystem>

#include "base/sites.h"
#include "base/text_helpers.h"
#include "tests/support/board.h"

namespace zorvane::testkit {
namespace {

namespace fs = std::filesystem;

std::string dir1() {
  return dir_bytes({{.name = "ALPHA.ZIP", .desc = "Alpha tools", .times = 50, .len = 80},
                    {.name = "BETA.ZIP", .desc = "Beta, re-uploaded", .times = 7},
                    {.name = "GAMMA.ZIP", .desc = "Gamma, new", .times = 12},
                    {.name = "DELTA.ZIP", .desc = "Delta, deleted", .times = 99, .active = false}});
}
std::string dir2() {
  return dir_bytes({{.name = "ONE.ARC", .desc = "One", .times = 100}, {.name = "TWO.ARC", .desc = "Two", .times = 3}});
}
std::string dir3() {
  return dir_bytes({{.name = "NEW.ZIP", .desc = "First history run", .times = 8},
                    {.name = "NEWER.ZIP", .desc = "Another", .times = 1}});
}

std::string basename_of(const std::string& p) {
  size_t cut = p.find_last_of('/');
  return cut == std::string::npos ? p : p.substr(cut + 1);
}

std::string parent_of(const std::string& p) {
  size_t cut = p.find_last_of('/');
  return cut == std::string::npos ? std::string() : p.substr(0, cut);
}

// The role a file plays by its name; "" for a directory or anything else.
OpRole name_role(const std::string& path, const std::string& printer) {
  OpRole r;
  if (path == printer) {
    r.role = "PRINTER";
    return r;
  }
  std::string b = TOUPPER(basename_of(path));
  if (b.size() > 4 && b.starts_with("AREA") && b[4] >= '1' && b[4] <= '3') r.area = b[4] - '0';
  if (b == "CONFIG.BBS") r.role = "CONFIG";
  else if (b.starts_with("FILE") && b.ends_with(".DEF")) r.role = "DEF";
  else if (b == "REPORT.TXT") r.role = "REPORT";
  else if (b.ends_with(".TXT")) r.role = "AREAREPORT";
  else if (b.ends_with(".DIR")) r.role = "DIR";
  else if (b.ends_with(".DLS")) r.role = "DLS";
  else if (b.ends_with(".$$$")) r.role = "SUCC";
  return r;
}

bool is_terminal(HostOp op) {
  return op == HostOp::kOpenRead || op == HostOp::kOpenWrite || op == HostOp::kRename;
}

// The P6 mapping of the host errors this test injects.
int p6(int err) {
  switch (err) {
    case ENOENT: return 2;
    case EACCES: return 5;
    case EMFILE: return 4;
    case EROFS: return 150;
    case ENOSPC: return 101;
    default: return 162;
  }
}

Expected fatal(Site site, int number) {
  Expected e;
  e.end = Expected::End::kFatal;
  e.sites = {static_cast<uint32_t>(site)};
  e.number = number;
  return e;
}

Expected early(const std::string& message) {
  Expected e;
  e.end = Expected::End::kEarly;
  e.message = message;
  return e;
}

Expected silent(std::vector<int> skipped) {
  Expected e;
  e.end = Expected::End::kSilent;
  e.skipped = std::move(skipped);
  return e;
}

}  // namespace

FaultBoard::FaultBoard(FakeHost* fake) : fake_(fake) { reset(); }

std::string FaultBoard::root() const { return fake_ != nullptr ? std::string("/board") : tmp_->path(); }

void FaultBoard::put(const std::string& rel, const std::string& bytes) {
  if (fake_ != nullptr) {
    fake_->put_file(root() + "/" + rel, bytes);
  } else {
    write_file(tmp_->at(rel), bytes);
  }
}

void FaultBoard::put_dated(const std::string& rel, const std::string& bytes, int y, int m, int d) {
  put(rel, bytes);
  if (fake_ != nullptr) {
    fake_->set_mtime(root() + "/" + rel, FakeHost::noon_of(y, m, d));
  } else {
    set_mtime(tmp_->at(rel), y, m, d);
  }
}

void FaultBoard::reset() {
  if (fake_ != nullptr) {
    *fake_ = FakeHost();
    fake_->set_cwd(root());
  } else {
    tmp_ = std::make_unique<TempDir>();
  }
  ConfigSpec c;
  c.SYSNAME = "FAULT BOARD";
  c.PROGPATH = "C:\\Sys";
  put("CONFIG.BBS", config_bytes(c));
  put("Sys/FILE1.DEF",
      crlf_lines({"AREA1;First area;C:\\areas\\one\\", "AREA2;Second area;c:\\AREAS\\Two",
                  "a line without separator", "AREA3;Third area;C:\\areas\\THREE\\"}));
  put("areas/one/AREA1.DIR", dir1());
  put_dated("areas/one/AREA1.DLS", old_dls(1), 2026, 12, 1);
  put("areas/two/area2.dir", dir2());
  put_dated("areas/two/area2.dls", old_dls(2), 2026, 11, 30);
  put("areas/three/AREA3.DIR", dir3());
  put("printer.out", "");
}

AreaFacts FaultBoard::facts() const {
  AreaFacts f;
  for (int a = 1; a <= kAreas; ++a) f.dls_exists[a] = has_old_dls(a);
  f.lookup_reaches_end[1] = true;  // GAMMA.ZIP has no history
  return f;
}

std::string FaultBoard::dls_path(int area) const {
  switch (area) {
    case 1: return root() + "/areas/one/AREA1.DLS";
    case 2: return root() + "/areas/two/area2.dls";
    default: return root() + "/areas/three/AREA3.DLS";
  }
}

std::string FaultBoard::old_dls(int area) const {
  switch (area) {
    case 1: return dls_bytes({{"ALPHA.ZIP", 20}, {"BETA.ZIP", 9}, {"STALE.ZIP", 4}});
    case 2: return dls_bytes({{"ONE.ARC", 40}, {"TWO.ARC", 3}});
    default: return std::string();  // area 3 has none
  }
}

std::string FaultBoard::new_dls(int area) const {
  switch (area) {
    case 1: return dls_bytes({{"ALPHA.ZIP", 50}, {"BETA.ZIP", 7}, {"GAMMA.ZIP", 12}});
    case 2: return dls_bytes({{"ONE.ARC", 100}, {"TWO.ARC", 3}});
    default: return dls_bytes({{"NEW.ZIP", 8}, {"NEWER.ZIP", 1}});
  }
}

bool FaultBoard::read(const std::string& path, std::string* bytes) const {
  if (fake_ != nullptr) return fake_->get_file(path, bytes);
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  *bytes = read_file(path);
  return true;
}

std::vector<std::string> FaultBoard::names(const std::string& dir) const {
  return fake_ != nullptr ? fake_->names(dir) : list_dir(dir);
}

std::vector<std::pair<std::string, std::string>> FaultBoard::env() const {
  return {{"ZORVANE_DRIVE_C", root()}, {"ZORVANE_PRINTER", printer()}};
}

// --- Classification

std::vector<OpRole> classify(const std::vector<LoggedOp>& trace, const std::string& printer,
                             const std::string& def_dir) {
  const size_t n = trace.size();
  std::vector<OpRole> roles(n);
  std::vector<bool> resolving(n, false);  // a lookup on behalf of a later operation
  std::string search_dir;                 // the directory of the search in progress
  for (size_t i = 0; i < n; ++i) {
    const LoggedOp& t = trace[i];
    OpRole& r = roles[i];
    switch (t.op) {
      case HostOp::kStdoutWrite: r.role = "SCREEN"; r.phase = "write"; break;
      case HostOp::kSpawn: case HostOp::kWait: r.role = "PRINTER"; r.phase = "open"; break;
      case HostOp::kClock:
        if (t.path == "today") {
          r.role = "TODAY";
        } else {
          r = i > 0 ? roles[i - 1] : OpRole();
          r.phase = "date";
        }
        break;
      case HostOp::kListDir: {
        // A lookup lists a directory after a name in it was not found as
        // given (in the lookups just before); a search lists it outright.
        size_t missed = n;
        for (size_t j = i; j-- > 0;) {
          const LoggedOp& b = trace[j];
          if (b.op != HostOp::kStat && b.op != HostOp::kListDir) break;
          if (b.op == HostOp::kStat && b.result == ENOENT && parent_of(b.path) == t.path) {
            missed = j;
            break;
          }
        }
        if (missed < n) {
          r = name_role(trace[missed].path, printer);
          resolving[i] = true;
        } else {
          r.role = "SEARCH";
          r.phase = "list";
          r.area = t.path == def_dir ? -1 : 0;  // -1: the search that finds the definition file
          search_dir = t.path;
        }
        break;
      }
      case HostOp::kStat:
        if (!search_dir.empty() && parent_of(t.path) == search_dir) {
          r.role = "SEARCH";
          r.phase = "attr";
          r.area = name_role(t.path, printer).role == "DEF" ? -1 : 0;
        } else {
          r = name_role(t.path, printer);
          resolving[i] = true;
        }
        break;
      default:
        r = name_role(t.path, printer);
        break;
    }
    if (t.op != HostOp::kStat && t.op != HostOp::kListDir) search_dir.clear();
    if (t.op == HostOp::kStat && roles[i].role != "SEARCH") search_dir.clear();
    if (!resolving[i] && r.phase.empty()) {
      switch (t.op) {
        case HostOp::kOpenRead: case HostOp::kOpenWrite: r.phase = "open"; break;
        case HostOp::kRead: r.phase = t.got == 0 ? "eofread" : "read"; break;
        case HostOp::kWrite: r.phase = "write"; break;
        case HostOp::kSeek: r.phase = "seek"; break;
        case HostOp::kFstat:
          if (i > 0 && trace[i - 1].op == HostOp::kOpenRead && trace[i - 1].fd == t.fd) {
            r.phase = "check";  // an open refuses a directory
          } else if (r.role == "DLS" && !(i + 1 < n && trace[i + 1].op == HostOp::kClock)) {
            r.phase = "size";  // the history file's size, for its index
          } else {
            r.phase = "fstat";
          }
          break;
        case HostOp::kFsync: r.phase = "fsync"; break;
        case HostOp::kClose: r.phase = "close"; break;
        case HostOp::kRename: r.phase = "rename"; break;
        case HostOp::kUnlink: r.phase = "unlink"; break;
        default: r.phase = "other"; break;
      }
    }
  }
  // Lookups take the role of what they serve: a lookup of a directory serves
  // the next file or search; a lookup of a file serves its own open, or the
  // rename that follows it.
  for (size_t i = n; i-- > 0;) {
    if (!resolving[i]) continue;
    size_t term = i + 1;
    while (term < n && !is_terminal(trace[term].op) && roles[term].role != "SEARCH") ++term;
    if (roles[i].role.empty()) {
      size_t j = i + 1;
      while (j < n && roles[j].role.empty()) ++j;
      if (j < n) {
        roles[i] = roles[j];
        if (resolving[j] || roles[j].role == "SEARCH") continue;
        roles[i].phase = "resolve";
      }
      continue;
    }
    if (term < n && trace[term].op == HostOp::kRename) {
      // Before the rename looks up its own names (the successor first), a
      // lookup of the history file is the check whether one is there.
      bool before_own = false;
      for (size_t j = i + 1; j < term && !before_own; ++j) {
        before_own = trace[j].op == HostOp::kStat && name_role(trace[j].path, printer).role == "SUCC";
      }
      if (before_own && roles[i].role == "DLS") {
        roles[i].phase = "exists";
      } else {
        roles[i] = roles[term];
      }
    } else {
      roles[i].phase = "resolve";
    }
  }
  // The printer's last write is the form feed of the closing steps.
  for (size_t i = n; i-- > 0;) {
    if (roles[i].role == "PRINTER" && trace[i].op == HostOp::kWrite) {
      roles[i].phase = "last";
      break;
    }
  }
  return roles;
}

Expected expected_outcome(const OpRole& r, HostOp op, int err, const AreaFacts& facts) {
  Expected e;
  e.end = Expected::End::kUnclassified;  // until a rule below applies
  const Expected unchanged;  // the run goes on as if nothing had failed
  if (op == HostOp::kRead && err == 0) return unchanged;  // a short read is read again
  const int d = p6(err);
  const std::string& p = r.phase;
  bool opening = p == "resolve" || p == "open" || p == "check";
  if (r.role == "CONFIG") {
    if (opening) e = early("Error - Can't find config file  --> CONFIG.BBS");
    else if (p == "fstat") e = fatal(Site::kConfigSize, d);
    else if (p == "read" || p == "eofread") e = fatal(Site::kConfigRead, d);
    else if (p == "close") e = fatal(Site::kConfigClose, d);
  } else if (r.role == "REPORT") {
    if (opening) e = early("Error - Can't open output file --> REPORT.TXT");
    else if (p == "write") e = fatal(Site::kFileWrite, d);
    else if (p == "close") e = fatal(Site::kReportFileClose, d);
  } else if (r.role == "AREAREPORT") {
    if (opening) e = fatal(Site::kReportCreate, d);
    else if (p == "write") e = fatal(Site::kFileWrite, d);
    else if (p == "close") e = fatal(Site::kReportFinish, d);
  } else if (r.role == "PRINTER") {
    e = fatal(p == "last" || p == "close" ? Site::kPrinterFinish : Site::kPrinterWrite, 160);
  } else if (r.role == "SCREEN") {
    e = fatal(Site::kScreenWrite, d);
  } else if (r.role == "TODAY") {
    e = fatal(Site::kReportDate, d);
  } else if (r.role == "SEARCH") {
    // A directory search that fails finds nothing; without the definition
    // file no area is scanned.
    e = silent(r.area == -1 ? std::vector<int>{1, 2, 3} : std::vector<int>{});
  } else if (r.role == "DEF") {
    if (opening) e = fatal(Site::kDefOpen, d);
    else if (p == "read" || p == "eofread") e = fatal(Site::kDefRead, d);
    else if (p == "close") e = fatal(Site::kDefClose, d);
  } else if (r.role == "DIR") {
    if (opening) e = silent({r.area});
    else if (p == "read" || p == "eofread") {
      // One host read serves many records: the header's, an entry's or the end test's.
      e = fatal(Site::kDirHeaderRead, d);
      e.sites.push_back(static_cast<uint32_t>(Site::kDirEntryRead));
      e.sites.push_back(static_cast<uint32_t>(Site::kDirEndTest));
    }
    else if (p == "close") e = fatal(Site::kDirClose, d);
  } else if (r.role == "DLS") {
    // A history file that cannot be opened is no history; one that is there
    // all the same is kept, and the rename onto it fails (error 5).
    if (opening) e = facts.dls_exists[r.area] ? fatal(Site::kHistoryReplace, 5) : silent({});
    // The check for a history file that could not be opened: when it cannot
    // tell, there is none to keep, and the successor takes the name.
    else if (p == "exists") e = silent({});
    // The read that finds the end: only a lookup that matches no record gets there.
    else if (p == "eofread") e = facts.lookup_reaches_end[r.area] ? fatal(Site::kHistoryRead, d) : unchanged;
    else if (p == "fstat" || p == "date") e = fatal(Site::kHistoryDate, d);
    else if (p == "size") e = fatal(Site::kHistorySize, d);
    else if (p == "seek") e = fatal(Site::kHistoryRewind, d);
    else if (p == "read") e = fatal(Site::kHistoryRead, d);
    else if (p == "close") e = fatal(Site::kHistoryClose, d);
  } else if (r.role == "SUCC") {
    if (opening) e = fatal(Site::kSuccessorCreate, d);
    else if (p == "write") {
      // The successor is written in blocks: a record's write, or the flush before the rename.
      e = fatal(Site::kSuccessorWrite, d);
      e.sites.push_back(static_cast<uint32_t>(Site::kSuccessorFlush));
    } else if (p == "fsync") e = fatal(Site::kSuccessorFlush, d);
    else if (p == "close") e = fatal(Site::kSuccessorClose, d);
    else if (p == "rename") e = fatal(Site::kHistoryReplace, d);
  }
  return e;
}

}  // namespace zorvane::testkit
