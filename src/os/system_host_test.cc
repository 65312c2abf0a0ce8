// The rules the real machine applies before any system call: a path that
// names nothing reaches no file, not even the one its first part names.
#include "os/system_host.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/support/testkit.h"

namespace zorvane {
namespace {

TEST(SystemHost, PathsHoldingANulOrEmptyNameNothing) {
  testkit::TempDir dir;
  testkit::write_file(dir.at("A.DIR"), "board file");
  Host& h = real_host();
  // "A.DIR" then a NUL: the system would stop at the NUL and reach the board file.
  for (const std::string& path : {dir.at("A.DIR") + std::string("\0.TXT", 5), std::string()}) {
    int fd = -1;
    HostStat st;
    std::string resolved;
    // A file truly missing first, so that the system's own error is the last one seen.
    EXPECT_EQ(h.stat(dir.at("MISSING"), &st), ENOENT);
    EXPECT_EQ(h.open_read(path, &fd), ENOENT);
    EXPECT_EQ(h.open_write(path, WriteMode::kTruncate, &fd), ENOENT);
    EXPECT_EQ(h.open_write(path, WriteMode::kCreateNew, &fd), ENOENT);
    EXPECT_EQ(h.stat(path, &st), ENOENT);
    EXPECT_EQ(h.lstat(path, &st), ENOENT);
    EXPECT_EQ(h.real_path(path, &resolved), ENOENT);
    EXPECT_EQ(h.rename(path, dir.at("B.DIR")), ENOENT);
    EXPECT_EQ(h.rename(dir.at("A.DIR"), path), ENOENT);
    EXPECT_EQ(h.unlink(path), ENOENT);
    EXPECT_EQ(h.error_text(ENOENT), "No such file or directory");
  }
  std::vector<std::string> names = {"left over"};
  EXPECT_EQ(h.list_dir(dir.path() + std::string("\0/x", 3), &names), ENOENT);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(testkit::read_file(dir.at("A.DIR")), "board file");
  EXPECT_EQ(testkit::list_dir(dir.path()), std::vector<std::string>{"A.DIR"});
}

TEST(SystemHost, TheEmptyDirectoryIsTheCurrentOne) {
  testkit::TempDir dir;
  testkit::write_file(dir.at("A.DIR"), "x");
  testkit::ScopedCwd in_dir(dir.path());
  std::vector<std::string> names;
  ASSERT_EQ(real_host().list_dir("", &names), 0);
  EXPECT_EQ(names, std::vector<std::string>{"A.DIR"});
}

TEST(SystemHost, WritesEveryByteOfABigBlock) {
  testkit::TempDir dir;
  Host& h = real_host();
  int fd = -1;
  ASSERT_EQ(h.open_write(dir.at("big"), WriteMode::kCreateNew, &fd), 0);
  std::string bytes(3 << 20, 'x');
  for (size_t i = 0; i < bytes.size(); i += 4093) bytes[i] = static_cast<char>(i % 251);
  EXPECT_EQ(h.write(fd, bytes.data(), bytes.size()), 0);
  EXPECT_EQ(h.close(fd), 0);
  EXPECT_EQ(testkit::read_file(dir.at("big")), bytes);
}

}  // namespace
}  // namespace zorvane
