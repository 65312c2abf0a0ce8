// The Windows host on the real disk: the errno values its Win32 codes become
// (and so the DOS numbers), Windows' own words for them, names in the ANSI
// code page, and the lock that keeps out only other lockers.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "os/host.h"
#include "dos/host_error.h"
#include "tests/support/testkit.h"

namespace zorvane {
namespace {

TEST(WindowsHost, Win32CodesBecomeTheErrnosOfPosix) {
  testkit::TempDir dir;
  testkit::write_file(dir.at("f.txt"), "x");
  testkit::make_dirs(dir.at("d"));
  Host& h = real_host();
  HostStat st;
  int fd = -1;
  struct Case {
    const char* what;
    int got;
    int want;
    int dos;
  };
  const Case cases[] = {
      {"missing file", h.stat(dir.at("none.txt"), &st), ENOENT, 2},
      {"missing folder on the way", h.stat(dir.at("no/such/x.txt"), &st), ENOENT, 2},
      {"a file on the way", h.stat(dir.at("f.txt/x.txt"), &st), ENOTDIR, 3},
      {"listing a missing folder", [&] {
         std::vector<std::string> names;
         return h.list_dir(dir.at("nodir"), &names);
       }(), ENOENT, 2},
      {"listing a file", [&] {
         std::vector<std::string> names;
         return h.list_dir(dir.at("f.txt"), &names);
       }(), ENOTDIR, 3},
      {"opening a missing file", h.open_read(dir.at("none.txt"), &fd), ENOENT, 2},
      {"a new file over an old one", h.open_write(dir.at("f.txt"), WriteMode::kCreateNew, &fd), EEXIST, 5},
      {"writing a folder", h.open_write(dir.at("d"), WriteMode::kTruncate, &fd), EACCES, 5},
      {"removing a missing file", h.unlink(dir.at("none.txt")), ENOENT, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_EQ(dos_error(c.got).number, c.dos) << c.what;
  }
  // Windows' words for the code behind the errno, one line without a full stop.
  std::string text = h.error_text(h.stat(dir.at("none.txt"), &st));
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(text.find('\n'), std::string::npos) << text;
  EXPECT_NE(text.back(), '.') << text;
}

TEST(WindowsHost, FilesReadWriteSeekAndIdentity) {
  testkit::TempDir dir;
  Host& h = real_host();
  int fd = -1;
  ASSERT_EQ(h.open_write(dir.at("a.bin"), WriteMode::kTruncate, &fd), 0);
  ASSERT_EQ(h.write(fd, "hello\r\nworld", 12), 0);
  ASSERT_EQ(h.fsync(fd), 0);
  ASSERT_EQ(h.close(fd), 0);
  ASSERT_EQ(h.open_write(dir.at("a.bin"), WriteMode::kAppend, &fd), 0);
  ASSERT_EQ(h.write(fd, "!", 1), 0);
  ASSERT_EQ(h.close(fd), 0);
  EXPECT_EQ(testkit::read_file(dir.at("a.bin")), "hello\r\nworld!");  // CR LF kept as it is

  ASSERT_EQ(h.open_read(dir.at("a.bin"), &fd), 0);
  HostStat by_fd, by_name;
  ASSERT_EQ(h.fstat(fd, &by_fd), 0);
  ASSERT_EQ(h.stat(dir.at("a.bin"), &by_name), 0);
  EXPECT_TRUE(by_fd.is_regular);
  EXPECT_EQ(by_fd.size, 13u);
  EXPECT_EQ(by_fd.device, by_name.device);
  EXPECT_EQ(by_fd.inode, by_name.inode);
  ASSERT_EQ(h.seek(fd, 7), 0);
  char buf[16];
  size_t got = 0;
  ASSERT_EQ(h.read(fd, buf, sizeof buf, &got), 0);
  EXPECT_EQ(std::string(buf, got), "world!");
  ASSERT_EQ(h.read(fd, buf, sizeof buf, &got), 0);
  EXPECT_EQ(got, 0u);  // the end
  ASSERT_EQ(h.close(fd), 0);

  // Truncating keeps the file (as O_TRUNC does); a rename replaces the old one.
  ASSERT_EQ(h.open_write(dir.at("a.bin"), WriteMode::kTruncate, &fd), 0);
  ASSERT_EQ(h.close(fd), 0);
  ASSERT_EQ(h.stat(dir.at("a.bin"), &by_name), 0);
  EXPECT_EQ(by_name.inode, by_fd.inode);
  EXPECT_EQ(by_name.size, 0u);
  // (Replacing a file another handle holds open takes Windows 10's POSIX
  // semantics on NTFS, which Wine 8 lacks, so it is not tried here.)
  testkit::write_file(dir.at("b.bin"), "new");
  EXPECT_EQ(h.rename(dir.at("b.bin"), dir.at("a.bin")), 0);
  EXPECT_EQ(testkit::read_file(dir.at("a.bin")), "new");
  EXPECT_EQ(testkit::list_dir(dir.path()), std::vector<std::string>{"a.bin"});
}

TEST(WindowsHost, NamesAreTheBoardsBytesInTheAnsiCodePage) {
  testkit::TempDir dir;
  Host& h = real_host();
  // Byte 0x82 names one file both ways: created, listed, found and removed by it.
  const std::string name = "CAF\x82.TXT";
  int fd = -1;
  ASSERT_EQ(h.open_write(dir.at(name), WriteMode::kCreateNew, &fd), 0);
  ASSERT_EQ(h.close(fd), 0);
  std::vector<std::string> names;
  ASSERT_EQ(h.list_dir(dir.path(), &names), 0);
  EXPECT_EQ(names, std::vector<std::string>{name});
  HostStat st;
  EXPECT_EQ(h.stat(dir.at(name), &st), 0);
  EXPECT_EQ(h.unlink(dir.at(name)), 0);
  EXPECT_EQ(h.stat(dir.at(name), &st), ENOENT);
}

TEST(WindowsHost, LockKeepsOutOtherLockersButNoReaderAndOutlivesItsDescriptor) {
  testkit::TempDir dir;
  testkit::write_file(dir.at("A.DIR"), "records");
  Host& h = real_host();
  int fd = -1, lock = -1;
  ASSERT_EQ(h.open_read(dir.at("A.DIR"), &fd), 0);
  ASSERT_EQ(h.try_lock(fd, &lock), 0);
  ASSERT_EQ(h.close(fd), 0);  // the lock has a handle of its own

  int other = -1, other_lock = -1;
  ASSERT_EQ(h.open_read(dir.at("A.DIR"), &other), 0);
  EXPECT_EQ(h.try_lock(other, &other_lock), EWOULDBLOCK);
  char buf[16];
  size_t got = 0;
  ASSERT_EQ(h.read(other, buf, sizeof buf, &got), 0);  // the board still reads it
  EXPECT_EQ(std::string(buf, got), "records");

  ASSERT_EQ(h.unlock(lock), 0);
  EXPECT_EQ(h.try_lock(other, &other_lock), 0);
  EXPECT_EQ(h.unlock(other_lock), 0);
  EXPECT_EQ(h.close(other), 0);
}

TEST(WindowsHost, ReadOnlyFilesAreNotOwnerWritableAndStillReplaced) {
  testkit::TempDir dir;
  testkit::write_file(dir.at("old.dls"), "old");
  Host& h = real_host();
  int fd = -1;
  ASSERT_EQ(h.open_write(dir.at("old.dls"), WriteMode::kAppend, &fd), 0);
  ASSERT_EQ(h.chmod(fd, 0444), 0);
  ASSERT_EQ(h.close(fd), 0);
  HostStat st;
  ASSERT_EQ(h.stat(dir.at("old.dls"), &st), 0);
  EXPECT_FALSE(st.owner_writable);
  EXPECT_EQ(st.mode & 0200, 0u);
  testkit::write_file(dir.at("new.dls"), "new");
  EXPECT_EQ(h.rename(dir.at("new.dls"), dir.at("old.dls")), 0);
  EXPECT_EQ(testkit::read_file(dir.at("old.dls")), "new");
  EXPECT_EQ(h.unlink(dir.at("old.dls")), 0);
}

}  // namespace
}  // namespace zorvane
