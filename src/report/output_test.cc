/*
 * Checks colour stripping, centring and padding on fixed strings, then the routing of lines over a
 * host that captures standard output and logs its operations. The fixture points the printer at a
 * file in a temporary directory, so what each destination received can be read back and compared
 * byte for byte. Each routing test installs the host with a ScopedHost before it writes a line.
 */
#include "report/output.h"

#include <gtest/gtest.h>

#include "base/run_end.h"
#include "dos/dos_file.h"
#include "dos/printer.h"
#include "tests/support/fault_host.h"
#include "tests/support/testkit.h"

namespace zorvane {
namespace {

TEST(Output, StripColor) {
  EXPECT_EQ(strip_color("\\RDred\\NO"), "red");
  EXPECT_EQ(strip_color("plain text"), "plain text");
  EXPECT_EQ(strip_color("a\\"), "a");
  EXPECT_EQ(strip_color("a\\b"), "a");
  // The first backslash takes the second one and the A with it, so the second never starts a code
  // of its own.
  EXPECT_EQ(strip_color("\\\\AB"), "B");
  // Paths get no special treatment: \SL and \FI go as codes.
  EXPECT_EQ(strip_color("C:\\SL\\FILES"), "C:LES");
  EXPECT_EQ(strip_color(""), "");
}

TEST(Output, CenterAndPad) {
  EXPECT_EQ(center("\\YEred\\NO", 80), std::string(38, ' ') + "\\YEred\\NO");
  // One spare column halves to 0 in integer division, so nothing goes in front; two spare columns
  // give one space.
  EXPECT_EQ(center(std::string(79, 'x'), 80), std::string(79, 'x'));
  EXPECT_EQ(center(std::string(78, 'x'), 80), " " + std::string(78, 'x'));
  EXPECT_EQ(center(std::string(80, 'x'), 80), std::string(80, 'x'));
  EXPECT_EQ(center(std::string(81, 'x'), 80), std::string(81, 'x'));
  std::string s = "1234567";
  pad(s, 17);
  EXPECT_EQ(s, "1234567" + std::string(10, ' '));
  // A string already past the width keeps its full length.
  std::string t(20, 'y');
  pad(t, 17);
  EXPECT_EQ(t, std::string(20, 'y'));
}

// Routing over a host that captures the screen; the printer is a file.
class Routing : public ::testing::Test {
 protected:
  void SetUp() override {
    fh.capture_stdout = true;
    fh.env = {{"ZORVANE_PRINTER", dir.at("printer.out")}};
    printer_open(printer);
  }
  // The report file (report.txt) and the printer as destinations too.
  void open_file_and_printer() {
    ASSERT_EQ(file.create(dir.at("report.txt")), kDosOk);
    to.file = &file;
    to.printer = &printer;
  }
  testkit::TempDir dir;
  DosFile file;
  Printer printer;
  Destinations to;
  FaultHost fh{real_host()};
};

TEST_F(Routing, ScreenOnlyWithoutCodes) {
  ScopedHost scope(&fh);
  output_line(to, "\\WHhello\\NO");
  EXPECT_EQ(fh.captured, "hello\r\n");
  // The flag is read on each call, so it changes the next line and leaves the captured one as it
  // was.
  to.color_screen = true;
  output_line(to, "\\WHx");
  EXPECT_EQ(fh.captured, "hello\r\n\\WHx\r\n");
}

TEST_F(Routing, ScreenFileAndPrinterInThatOrder) {
  ScopedHost scope(&fh);
  open_file_and_printer();
  // Operations logged while the file was being created are left out by counting from here.
  size_t base = fh.log().size();
  output_line(to, "\\RDtop\\NO");
  EXPECT_EQ(fh.captured, "top\r\n");
  ASSERT_EQ(file.close(), kDosOk);
  ASSERT_EQ(printer_close(printer), kDosOk);
  EXPECT_EQ(testkit::read_file(dir.at("report.txt")), "top\r\n");
  EXPECT_EQ(testkit::read_file(dir.at("printer.out")), "\\RDtop\\NO\r\n");
  // screen, file, then the printer (reached on its first byte)
  ASSERT_GE(fh.log().size(), base + 4);
  EXPECT_EQ(fh.log()[base].op, HostOp::kStdoutWrite);
  EXPECT_EQ(fh.log()[base + 1].op, HostOp::kWrite);
  EXPECT_EQ(fh.log()[base + 2].op, HostOp::kOpenWrite);
  EXPECT_EQ(fh.log()[base + 3].op, HostOp::kWrite);
}

TEST_F(Routing, FailedWriteIsFatal) {
  // Only the screen is a destination here, so the first operation to fail is the screen write.
  fh.fail_at(1, ENOSPC);
  ScopedHost scope(&fh);
  try {
    output_line(to, "x");
    FAIL() << "no fatal end";
  } catch (const RunEnd& e) {
    EXPECT_EQ(e.exit_code, 101);
    EXPECT_EQ(fatal_line(e.error, e.site), "Runtime error 101 at 0301:0001.");
  }
}

}  // namespace
}  // namespace zorvane
