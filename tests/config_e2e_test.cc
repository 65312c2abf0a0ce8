// The real binary and the board's configuration file: a missing one ends the
// run with its message alone; a present one of any size lets the run go on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/board.h"
#include "tests/support/testkit.h"

namespace zorvane {
namespace {

const char* const kMissing = "Error - Can't find config file  --> CONFIG.BBS\r\n";

TEST(ConfigE2E, MissingFileWritesOnlyItsMessage) {
  testkit::TempDir dir;
  testkit::Result r = testkit::run_binary({}, dir.path());
  EXPECT_EQ(r.out, kMissing);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(testkit::list_dir(dir.path()).empty());
}

// The configuration is read before the report file is opened: a missing one
// leaves an existing report file as it was.
TEST(ConfigE2E, MissingFileLeavesTheReportFileAlone) {
  testkit::TempDir dir;
  testkit::write_file(dir.at("REPORT.TXT"), "last week's report\r\n");
  testkit::Result r = testkit::run_binary({"-f=report.txt", "-p"}, dir.path(),
                                          {{"ZORVANE_PRINTER", dir.at("lpt")}});
  EXPECT_EQ(r.out, kMissing);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(testkit::read_file(dir.at("REPORT.TXT")), "last week's report\r\n");
  EXPECT_EQ(testkit::list_dir(dir.path()), std::vector<std::string>{"REPORT.TXT"});
}

TEST(ConfigE2E, DirectoryNamedConfigCannotBeOpened) {
  testkit::TempDir dir;
  testkit::make_dirs(dir.at("CONFIG.BBS"));
  testkit::Result r = testkit::run_binary({}, dir.path());
  EXPECT_EQ(r.out, kMissing);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(testkit::list_dir(dir.path()), std::vector<std::string>{"CONFIG.BBS"});
}

TEST(ConfigE2E, AnySizeIsRead) {
  struct Case {
    const char* host_name;
    size_t size;
  };
  const Case cases[] = {{"CONFIG.BBS", 0}, {"CONFIG.BBS", 846}, {"CONFIG.BBS", 3000},
                        {"config.bbs", 2432}};
  for (const Case& c : cases) {
    testkit::TempDir dir;
    testkit::ConfigSpec cfg;
    cfg.size = c.size < 2432 ? c.size : 2432;
    std::string bytes = testkit::config_bytes(cfg);
    if (c.size > 2432) bytes.append(c.size - 2432, '\xFF');
    testkit::write_file(dir.at(c.host_name), bytes);
    testkit::Result r = testkit::run_binary({}, dir.path());
    // Read whatever its size; the board has no definition file, so the run
    // that scanned no area ends with exit 1 after its screen output.
    EXPECT_EQ(r.exit_code, 1) << c.host_name << " " << c.size;
    EXPECT_NE(r.err.find("error: no FILE*.DEF definition file"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.rfind(testkit::crlf_lines({"", "zorvane - Zorvane, Ver. 1.00", ""}), 0), 0u)
        << c.host_name << " " << c.size << ": " << r.out;
  }
}

}  // namespace
}  // namespace zorvane
