// The whole program on a small board built from the input, over the
// in-memory host, optionally with one host operation failing. Whatever the
// board holds, the run ends in one of its defined ways and no history file
// is lost or left half written.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "base/sites.h"
#include "driver/run.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/board.h"
#include "tests/support/fatal_text.h"

using namespace zorvane;

namespace {

constexpr int kAreas = 4;

// Input layout: two option bytes, a fault (operation number u16, errno
// choice), then sections of [tag][length u16][bytes]; tag & 7 is the kind,
// (tag >> 3) & 3 the area.
enum Kind { kConfig, kDef, kDir, kDls, kList, kDlsDate, kDlsIsDir, kReadOnlyArea };

const int kErrnos[] = {ENOENT, EACCES, ENOSPC, EIO, 0, EMFILE, EROFS, ENXIO};

std::string area_dir(int i) { return std::string(fuzz::kBoard) + "/A" + std::to_string(i); }
std::string area_file(int i, const char* ext) { return area_dir(i) + "/A" + std::to_string(i) + ext; }

void default_board(FakeHost& h) {
  testkit::ConfigSpec c;
  c.progpath = "C:\\SYS";
  c.datapath = "c:\\sys\\";
  h.put_file(std::string(fuzz::kBoard) + "/CONFIG.BBS", testkit::config_bytes(c));
  std::string def;
  for (int i = 0; i < kAreas; ++i) {
    def += "A" + std::to_string(i) + ";Area " + std::to_string(i) + ";C:\\A" + std::to_string(i) + "\\\r\n";
    h.put_file(area_file(i, ".DIR"),
               testkit::dir_bytes({{.name = "F" + std::to_string(i) + ".ZIP", .desc = "first", .times = 10u + i},
                                   {.name = "SAME.ZIP", .desc = "shared", .times = 5},
                                   {.name = "OLD.ZIP", .desc = "gone", .times = 7, .active = false}}));
    h.put_file(area_file(i, ".DLS"), testkit::dls_bytes({{"SAME.ZIP", 2}, {"F0.ZIP", 3}}),
               FakeHost::noon_of(2026, 12, 1));
  }
  h.put_file(std::string(fuzz::kBoard) + "/SYS/FILE0.DEF", def);
}

// Bits of a and b choose the classic options; `outputs` adds the JSON, HTML
// and ANSI outputs.
std::vector<std::string> options(uint8_t a, uint8_t b, bool outputs) {
  std::vector<std::string> o = {"zorvane"};
  if (a & 1) o.push_back("-s");
  if (a & 2) o.push_back("-d");
  if (a & 4) o.push_back("-e=TXT");
  else if (a & 8) o.push_back("-f=REPORT.TXT");
  if (a & 16) o.push_back("-p");
  if (a & 32) o.push_back("-b");
  if (a & 64) o.push_back("-cs");
  if (a & 128) o.push_back("-cf");
  if (b & 1) o.push_back("-n");
  if (b & 2) o.push_back("-l=@LIST");
  if (outputs) {
    o.push_back("--json=TOP.JSON");
    o.push_back("--html=TOP.HTM");
    o.push_back("--ansi=ANS");
  }
  if (b >> 3) o.push_back("-" + std::to_string(b >> 3));
  return o;
}

// The output ends with the fatal error line for `code` at one of the
// system's location codes.
bool is_fatal_line(const std::string& out, int code) {
  for (int i = 0; i < kSiteCount; ++i) {
    if (out.ends_with(testkit::fatal_text(code, static_cast<uint32_t>(kSiteTable[i].site)))) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  fuzz::FakeBoard board;
  FakeHost& h = board.fake;
  default_board(h);
  const bool outputs = (data[4] & 0x80) != 0;
  std::vector<std::string> argv = options(data[0], data[1], outputs);
  bool history = (data[0] & 1) != 0;
  long fail_at = (data[1] & 4) ? (data[2] | (data[3] << 8)) : 0;
  int fail_errno = kErrnos[data[4] % 8];

  for (size_t at = 5; at + 3 <= size;) {
    uint8_t tag = data[at];
    size_t len = data[at + 1] | (data[at + 2] << 8);
    at += 3;
    if (len > size - at) len = size - at;
    std::string body = fuzz::bytes(data + at, len);
    at += len;
    int area = (tag >> 3) & 3;
    switch (tag & 7) {
      case kConfig: h.put_file(std::string(fuzz::kBoard) + "/CONFIG.BBS", body); break;
      case kDef: h.put_file(std::string(fuzz::kBoard) + "/SYS/FILE" + std::to_string(area) + ".DEF", body); break;
      case kDir: h.put_file(area_file(area, ".DIR"), body); break;
      case kDls: h.put_file(area_file(area, ".DLS"), body); break;
      case kList: h.put_file(std::string(fuzz::kBoard) + "/LIST.LST", body); break;
      case kDlsDate: {
        int64_t t = 0;
        for (size_t i = 0; i < len && i < 8; ++i) t |= static_cast<int64_t>(static_cast<uint8_t>(body[i])) << (8 * i);
        h.set_mtime(area_file(area, ".DLS"), t);
        break;
      }
      case kDlsIsDir: h.remove(area_file(area, ".DLS")); h.make_dirs(area_file(area, ".DLS")); break;
      case kReadOnlyArea: h.set_writable(area_dir(area), false); break;
    }
  }

  std::map<std::string, std::string> before;
  for (int i = 0; i < kAreas; ++i) {
    std::string b;
    if (h.get_file(area_file(i, ".DLS"), &b)) before[area_file(i, ".DLS")] = b;
  }

  FaultHost faults(h);
  if (fail_at > 0) faults.fail_at(fail_at, fail_errno);
  int code;
  {
    ScopedHost scope(&faults);
    code = run_main(argv);
  }

  if (std::getenv("FUZZ_DUMP") != nullptr) {
    for (size_t i = 0; i < faults.log().size(); ++i) std::fprintf(stderr, "%zu %s\n", i + 1, host_op_name(faults.log()[i].op));
    std::fprintf(stderr, "out: %s\n", h.out.c_str());
  }
  std::string args;
  for (const std::string& a : argv) args += a + " ";
  fuzz::context() = "exit " + std::to_string(code) + " for " + args + "fault " + std::to_string(fail_at) + "/" +
                    std::to_string(fail_errno) + ", output ends: " + h.out.substr(h.out.size() > 300 ? h.out.size() - 300 : 0);
  fuzz::check(h.open_count() == 0, "no descriptor left open");
  // The fatal line itself cannot appear when the failed operation was its own write.
  bool line_lost = false;
  if (faults.injected() && faults.log()[static_cast<size_t>(fail_at - 1)].op == HostOp::kStdoutWrite) {
    line_lost = true;
    for (size_t i = static_cast<size_t>(fail_at); i < faults.log().size(); ++i) {
      if (faults.log()[i].op == HostOp::kStdoutWrite) line_lost = false;
    }
  }
  fuzz::check(code == 0 || code == 1 || is_fatal_line(h.out, code) || line_lost,
              "the run ends with 0, 1 or the fatal line");
  for (int i = 0; i < kAreas; ++i) {
    std::string path = area_file(i, ".DLS");
    std::string after;
    bool have = h.get_file(path, &after);
    auto old = before.find(path);
    if (old != before.end()) {
      fuzz::check(have, "an existing history file is never lost");
      fuzz::check(after == old->second || after.size() % 16 == 0, "a history file is old or whole");
    } else if (have) {
      fuzz::check(history && after.size() % 16 == 0, "only a history run makes a history file, whole");
    }
    if (!history) {
      fuzz::check(old == before.end() || after == old->second, "an all-time run changes no history file");
      fuzz::check(!h.exists(area_file(i, ".$$$")), "an all-time run makes no successor file");
    }
  }
  // The JSON document and the web page are put in place at the end of a
  // run that ends without an error, and never in part.
  if (outputs) {
    const bool made = h.exists(std::string(fuzz::kBoard) + "/TOP.JSON");
    fuzz::check(made == h.exists(std::string(fuzz::kBoard) + "/TOP.HTM"), "the document and the page go together");
    if (code != 0) fuzz::check(!made, "a failed run publishes no JSON document");
  }
  if (code == 0 && (data[0] & 16)) {
    std::string printed;
    fuzz::check(h.get_file("/dev/printer", &printed), "printer file");
    fuzz::check(printed.size() >= 3 && printed.compare(printed.size() - 3, 3, "\f\r\n") == 0,
                "the printer ends with a form feed");
  }
  return 0;
}
