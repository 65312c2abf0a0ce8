// The real binary, run on an empty board in a temporary directory.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "tests/support/board.h"
#include "tests/support/testkit.h"

namespace zorvane {
namespace {

using testkit::crlf_lines;

TEST(BannerE2E, BannerWithCodesStripped) {
  testkit::TempDir dir;
  testkit::write_file(dir.at("CONFIG.BBS"), testkit::config_bytes({}));
  testkit::Result r = testkit::run_binary({}, dir.path());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(r.out.rfind(crlf_lines({"", "zorvane - Zorvane, Ver. 1.00", ""}), 0) == 0) << r.out;
}

TEST(BannerE2E, FullScreenIsDiskFull) {
  testkit::TempDir dir;
  testkit::write_file(dir.at("CONFIG.BBS"), testkit::config_bytes({}));
  std::string cmd = "cd '" + dir.path() + "' && '" ZORVANE_BINARY "' > /dev/full";
  int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 101);
}

}  // namespace
}  // namespace zorvane
