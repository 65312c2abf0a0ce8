// Shared pieces of the fuzz harnesses: a fresh in-memory board for every
// input, the program's ways of ending caught as a run_main would, and the
// checks that hold whatever the input (a failed check aborts, which libFuzzer
// reports as a crash with the input that caused it).
#ifndef ZORVANE_FUZZ_FUZZ_SUPPORT_H_
#define ZORVANE_FUZZ_FUZZ_SUPPORT_H_

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include <new>
#include <string>

#include "base/run_end.h"
#include "base/area_result.h"
#include "base/board_files.h"
#include "dos/path_resolver.h"
#include "dos/publisher.h"
#include "report/text_report.h"
#include "stats/area_scan.h"
#include "tests/support/fake_host.h"
#include "tests/support/fault_host.h"

namespace zorvane::fuzz {

inline constexpr const char* kBoard = "/board";

// Context shown with a failed check (the run's exit code and output).
inline std::string& context() {
  static std::string c;
  return c;
}

// Aborts with a message when a property of the program does not hold.
inline void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz check failed: %s\n%s\n", what, context().c_str());
    std::abort();
  }
}

// A fake machine with drive C: at /board, the current directory there, and
// a printer file; installed as the host for the lifetime of the object.
struct FakeBoard {
  FakeHost fake;
  ScopedHost scope{&fake};

  FakeBoard() {
    fake.set_cwd(kBoard);
    fake.env["ZORVANE_DRIVE_C"] = kBoard;
    fake.env["ZORVANE_PRINTER"] = "/dev/printer";
    fake.put_file("/dev/printer", "");
    fake.max_bytes = 8u << 20;  // an input cannot make the board grow without bound
  }
};

// Areas scanned and, with area tables on, reported on the screen, as a run
// does it.
struct ScanRun {
  explicit ScanRun(ScanSettings s) : scan(with_name(std::move(s)), board_files, listings, publisher) {}
  static ScanSettings with_name(ScanSettings s) {
    s.prog_name = "zorvane";
    return s;
  }
  static TextReportOptions text_options() {
    TextReportOptions t;
    t.prog_name = "zorvane";
    return t;
  }
  // Each area's files are put in place after it, as a run puts its own at its end.
  void area(const AreaDef& a) {
    if (scan.scan(a, &result) && scan.settings().area_tables) report.area(result);
    publisher.commit("zorvane");
  }
  BoardFiles board_files;
  DirListings listings;
  Publisher publisher;
  BoardScan scan;
  TextReport report{text_options(), board_files, listings, publisher};
  AreaResult result;
};

// Runs a piece of the program as run_main would: its ends (fatal line, early
// end, out of memory) are normal outcomes. Returns the exit code.
inline int contained(const std::function<void()>& body) {
  try {
    body();
  } catch (const RunEnd& end) {
    if (end.kind == RunEnd::Kind::kFatal) check(end.exit_code == end.error.number, "fatal exit code");
    check(end.exit_code > 0 && end.exit_code < 256, "exit code range");
    return end.exit_code;
  }
  return 0;
}

inline std::string bytes(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace zorvane::fuzz

#endif  // ZORVANE_FUZZ_FUZZ_SUPPORT_H_
