#include "dos/printer.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cstdlib>

#include "tests/support/fake_host.h"
#include "tests/support/fault_host.h"
#include "tests/support/testkit.h"

namespace zorvane {
namespace {

TEST(Printer, NotTouchedUntilWrittenThenAppends) {
  testkit::TempDir dir;
  testkit::write_file(dir.at("printer.out"), "old\r\n");
  FaultHost fh(real_host());
  fh.env = {{"ZORVANE_PRINTER", dir.at("printer.out")}};
  ScopedHost scope(&fh);
  Printer p;
  printer_open(p);
  EXPECT_EQ(fh.operations(), 0);
  EXPECT_EQ(printer_close(p), kDosOk);
  printer_open(p);
  EXPECT_EQ(printer_write(p, "line\r\n"), kDosOk);
  EXPECT_EQ(printer_write(p, "\f\r\n"), kDosOk);
  EXPECT_EQ(printer_close(p), kDosOk);
  EXPECT_EQ(testkit::read_file(dir.at("printer.out")), "old\r\nline\r\n\f\r\n");
}

// Without ZORVANE_PRINTER the bytes go to the system's default printer: a
// pipe to lp on POSIX, a spooler job on Windows, each with its own words
// when it cannot be had.
TEST(Printer, WithoutADeviceTheBytesGoToTheDefaultPrinter) {
  FakeHost fake;
  FaultHost fh(fake);
  ScopedHost scope(&fh);
  Printer p;
  printer_open(p);
  ASSERT_EQ(printer_write(p, "line\r\n"), kDosOk);
  ASSERT_EQ(printer_write(p, "\f"), kDosOk);
  ASSERT_EQ(printer_close(p), kDosOk);
  EXPECT_EQ(fake.lp_input, "line\r\n\f");
  std::vector<HostOp> ops;
  for (const LoggedOp& op : fh.log()) ops.push_back(op.op);
  EXPECT_EQ(ops, (std::vector<HostOp>{HostOp::kSpawn, HostOp::kWrite, HostOp::kWrite, HostOp::kClose, HostOp::kWait}));

  fake.lp_present = false;
  Printer q;
  printer_open(q);
  if (default_printer_is_spooled()) {
    EXPECT_EQ(printer_write(q, "line\r\n"), DosError{160});
    EXPECT_EQ(printer_failure(q),
              "the default printer (no ZORVANE_PRINTER is set) could not be reached: No such file or directory");
  } else {
    EXPECT_EQ(printer_write(q, "line\r\n"), kDosOk);
    EXPECT_EQ(printer_close(q), DosError{160});
    EXPECT_EQ(printer_failure(q), "lp (no ZORVANE_PRINTER is set) was not found");
  }
}

#ifndef _WIN32  // /dev/full and a stand-in lp on PATH; left out of the Windows tests
TEST(Printer, FailuresAreDeviceErrors) {
  testkit::TempDir dir;
  FaultHost fh(real_host());
  fh.env = {{"ZORVANE_PRINTER", dir.at("no/such/dir/lpt1")}};
  ScopedHost scope(&fh);
  Printer p;
  printer_open(p);
  EXPECT_EQ(printer_write(p, "x"), DosError{160});
  FaultHost full(real_host());
  full.env = {{"ZORVANE_PRINTER", "/dev/full"}};
  ScopedHost scope2(&full);
  Printer q;
  printer_open(q);
  EXPECT_EQ(printer_write(q, "x"), DosError{160});
}

TEST(Printer, PipeToLpChecksItsExitStatus) {
  testkit::TempDir dir;
  // A stand-in lp on PATH that fails.
  testkit::write_file(dir.at("bin/lp"), "#!/bin/sh\ncat >/dev/null\nexit 3\n");
  ASSERT_EQ(::chmod(dir.at("bin/lp").c_str(), 0755), 0);
  FaultHost fh(real_host());
  fh.env_only = true;
  ScopedHost scope(&fh);
  std::string path;
  real_host().get_env("PATH", &path);
  Printer p;
  printer_open(p);
  // execvp looks at the process's PATH, so set it for the child's sake.
  ::setenv("PATH", (dir.at("bin") + ":" + path).c_str(), 1);
  EXPECT_EQ(printer_write(p, "x\r\n"), kDosOk);
  EXPECT_EQ(printer_close(p), DosError{160});
  ::setenv("PATH", path.c_str(), 1);
}

TEST(Printer, MissingLpFailsAtTheFirstWrite) {
  testkit::TempDir dir;
  testkit::make_dirs(dir.at("empty"));
  // No ZORVANE_PRINTER from the environment the tests run in: the run goes to lp.
  FaultHost fh(real_host());
  fh.env_only = true;
  ScopedHost scope(&fh);
  std::string path;
  real_host().get_env("PATH", &path);
  ::setenv("PATH", dir.at("empty").c_str(), 1);
  Printer p;
  printer_open(p);
  EXPECT_EQ(printer_write(p, "banner\r\n"), DosError{160});
  ::setenv("PATH", path.c_str(), 1);
}

#endif  // _WIN32

}  // namespace
}  // namespace zorvane
