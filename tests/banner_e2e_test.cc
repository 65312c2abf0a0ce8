// The real binary, run on an empty board in a temporary directory.
#include <gtest/gtest.h>

#include "tests/support/board.h"
#include "tests/support/testkit.h"

namespace zorvane {
namespace {

using testkit::crlf_lines;

TEST(BannerE2E, BannerWithCodesStripped) {
  testkit::TempDir dir;
  testkit::write_file(dir.at("CONFIG.BBS"), testkit::config_bytes({}));
  testkit::Result r = testkit::run_binary({}, dir.path());
  // A board without a definition file: the banner and the (empty) global
  // report are shown, and the run that scanned no area ends with exit 1.
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("error: no FILE*.DEF definition file"), std::string::npos) << r.err;
  EXPECT_TRUE(r.out.rfind(crlf_lines({"", "zorvane - Zorvane, Ver. 1.00", ""}), 0) == 0) << r.out;
}

TEST(BannerE2E, FullScreenIsDiskFull) {
  testkit::TempDir dir;
  testkit::write_file(dir.at("CONFIG.BBS"), testkit::config_bytes({}));
  testkit::Launch how;
  how.cwd = dir.path();
  how.stdout_file = "/dev/full";
  testkit::Result r = testkit::launch(how);
  ASSERT_EQ(r.not_started, "");
  EXPECT_EQ(r.exit_code, 101);
}

}  // namespace
}  // namespace zorvane
