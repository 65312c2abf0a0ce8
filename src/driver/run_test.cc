/*
 * Checks how a program path is cut down to the name used in messages, and that a run whose DOSBox
 * configuration cannot be read stops before it reaches the board. The second test puts a small
 * board in a FakeHost and wraps that in a FaultHost, which is the current host only while run_main
 * runs. The logged operations, the output and the board's file names are then compared for each
 * case.
 */
#include "driver/run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/board.h"
#include "tests/support/fake_host.h"
#include "tests/support/fault_host.h"

namespace zorvane {
namespace {

TEST(Run, ProgramName) {
  struct Case {
    const char* argv0;
    const char* want;
  };
  // Both kinds of slash separate folders, and the name ends at its first dot, so "zorvane.bin.old"
  // gives "zorvane". "dir/" has nothing after its last slash and gives "".
  const Case cases[] = {{"C:\\BBS\\UTIL\\REPORTS.EXE", "REPORTS"},
                        {"./build/zorvane", "zorvane"},
                        {"/usr/bin/zorvane.bin.old", "zorvane"},
                        {"zorvane", "zorvane"},
                        {"", ""},
                        {"dir/", ""}};
  for (const Case& c : cases) EXPECT_EQ(program_name(c.argv0), c.want) << c.argv0;
}

// A DOSBox configuration that cannot be read ends the run before anything
// of the board is touched: no operation but on the configuration itself,
// nothing on standard output, exit code 1, and the reason on standard error.
TEST(Run, UnreadableDosboxConfigurationTouchesNothing) {
  struct Case {
    const char* what;
    std::string conf;
    std::string err;
  };
  const Case cases[] = {
      {"missing", "/etc/none.conf",
       "zorvane: error: cannot read the DOSBox configuration /etc/none.conf: No such file or directory; "
       "ZORVANE_DOSBOX_CONF names it\n"},
      {"a directory", "/bbs", "zorvane: error: cannot read the DOSBox configuration /bbs: is a directory; "
                              "ZORVANE_DOSBOX_CONF names it\n"},
      {"unreadable", "/etc/secret.conf",
       "zorvane: error: cannot read the DOSBox configuration /etc/secret.conf: Permission denied; "
       "ZORVANE_DOSBOX_CONF names it\n"},
  };
  for (const Case& c : cases) {
    FakeHost board;
    testkit::ConfigSpec config;
    board.put_file("/bbs/CONFIG.BBS", testkit::config_bytes(config));
    board.put_file("/bbs/FILE1.DEF", "UPLOADS;New uploads;\r\n");
    board.put_file("/bbs/UPLOADS.DIR", testkit::dir_bytes({{.name = "A.ZIP", .desc = "A", .times = 3}}));
    board.put_file("/etc/secret.conf", "[autoexec]\nmount c /bbs\n");
    // The text of this file is a valid mount, so only the refused permission can make the run
    // fail.
    board.set_readable("/etc/secret.conf", false);
    board.set_cwd("/bbs");
    board.env["ZORVANE_DRIVE_C"] = "/bbs";
    board.env["ZORVANE_DOSBOX_CONF"] = c.conf;
    FaultHost fh(board);
    {
      ScopedHost scope(&fh);
      // The board holds no NAMES list, so parsing the parameters before the configuration would
      // end in the usage text on standard output.
      EXPECT_EQ(run_main({"zorvane", "-s", "-d", "-f=REPORT.TXT", "-l=@NAMES"}), 1) << c.what;
    }
    for (const LoggedOp& op : fh.log()) EXPECT_EQ(op.path, c.conf) << c.what << ": " << host_op_name(op.op);
    EXPECT_EQ(board.out, "") << c.what;
    EXPECT_EQ(fh.captured_err, c.err) << c.what;
    // No report, lock or temporary file may be left beside the three files put there.
    EXPECT_EQ(board.names("/bbs"), (std::vector<std::string>{"CONFIG.BBS", "FILE1.DEF", "UPLOADS.DIR"})) << c.what;
  }
}

}  // namespace
}  // namespace zorvane
