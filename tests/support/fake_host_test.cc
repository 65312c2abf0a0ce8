/*
 * Checks the in-memory FakeHost in three ways. Short scripts of host calls run on a real temporary
 * directory and on the fake, and the text they return must match, so the expected errnos come from
 * the machine and not from a table here. The DOS file layer is then run on the fake through
 * ScopedHost. Last, the fake's limits and permissions are set one after another on a single host,
 * and the errors they cause are compared with fixed errnos.
 */
#include "tests/support/fake_host.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dos/dos_file.h"
#include "tests/support/fault_host.h"
#include "tests/support/testkit.h"

namespace zorvane {
namespace {

#ifndef _WIN32  // the in-memory host gives POSIX's errnos; Windows answers a directory
// in the way with access denied instead, so the two differ there by design
// The same board of files on the real machine (in a temporary directory, the
// current directory of the operations) and in the fake.
struct Both {
  testkit::TempDir tmp;
  FakeHost fake;

  // The fake's current directory is the temporary directory's path, so a relative name reaches the
  // same file as the absolute one that put() stores.
  Both() {
    fake.set_cwd(tmp.path());
    put("d/f", "hello");
    put("d/g", "");
    put("e/sub/x", "x");
  }
  void put(const std::string& rel, const std::string& bytes) {
    testkit::write_file(tmp.at(rel), bytes);
    fake.put_file(tmp.at(rel), bytes);
  }
};

// What a sequence of host operations gives, as one line per operation.
using Script = std::function<std::string(Host&, const std::string& base)>;

// Text makes a mismatch readable: {0, ENOENT} gives "ok;" and then the system's message for
// ENOENT. Callers put host calls straight into the braces; a braced list is evaluated left to
// right, so those calls run in the order written.
std::string errs(std::initializer_list<int> es) {
  std::string s;
  for (int e : es) s += std::string(e == 0 ? "ok" : std::strerror(e)) + ";";
  return s;
}

TEST(FakeHost, GivesTheSameErrnosAsTheRealMachine) {
  struct Case {
    const char* what;
    Script script;
  };
  std::vector<Case> cases = {
      {"stat", [](Host& h, const std::string& b) {
         HostStat st;
         // The explicit length 6 keeps the NUL inside the last path; without it the string would
         // end at "d/f" and name an existing file.
         return errs({h.stat(b + "d/f", &st), h.stat(b + "d/nope", &st), h.stat(b + "d/f/x", &st),
                      h.stat(b + "d/f/", &st), h.stat(b + "d/", &st), h.stat(b + "nope/x", &st), h.stat(b + std::string("d/f\0/x", 6), &st)}) +
                std::to_string(st.is_dir);
       }},
      {"list", [](Host& h, const std::string& b) {
         std::vector<std::string> n;
         return errs({h.list_dir(b + "d", &n), h.list_dir(b + "d/f", &n), h.list_dir(b + "zz", &n)});
       }},
      {"open_read", [](Host& h, const std::string& b) {
         int fd = -1, fd2 = -1;
         // The open of a directory and the read from it are recorded separately, so the comparison
         // shows which of the two is refused.
         int e1 = h.open_read(b + "d", &fd);
         size_t got = 0;
         char buf[8];
         int e2 = h.read(fd, buf, sizeof buf, &got);
         h.close(fd);
         int e3 = h.open_read(b + "d/f", &fd2);
         int e4 = h.read(fd2, buf, sizeof buf, &got);
         // Copied before the next read, which reuses buf and got. The five bytes of "hello" fit in
         // buf, so that next read tests the end of the file.
         std::string s(buf, got);
         int e5 = h.read(fd2, buf, sizeof buf, &got);
         int e6 = h.close(fd2);
         return errs({e1, e2, e3, e4, e5, e6, h.open_read(b + "d/nope", &fd)}) + s + std::to_string(got);
       }},
      {"open_write", [](Host& h, const std::string& b) {
         int fd = -1;
         int e1 = h.open_write(b + "d", WriteMode::kTruncate, &fd);
         int e2 = h.open_write(b + "nope/x", WriteMode::kTruncate, &fd);
         int e3 = h.open_write(b + "d/f/x", WriteMode::kTruncate, &fd);
         int e4 = h.open_write(b + "d/new", WriteMode::kTruncate, &fd);
         int e5 = h.write(fd, "abc", 3);
         // "abc" with "Z" written at offset 1 becomes "aZc", and fstat sees size 3. The later
         // append makes it "aZc!", so the script's text ends in "aZc!3".
         int e6 = h.seek(fd, 1);
         int e7 = h.write(fd, "Z", 1);
         int e8 = h.fsync(fd);
         HostStat st;
         int e9 = h.fstat(fd, &st);
         h.close(fd);
         int e10 = h.open_write(b + "d/new", WriteMode::kAppend, &fd);
         h.write(fd, "!", 1);
         h.close(fd);
         h.open_read(b + "d/new", &fd);
         char buf[16];
         size_t got = 0;
         h.read(fd, buf, sizeof buf, &got);
         h.close(fd);
         return errs({e1, e2, e3, e4, e5, e6, e7, e8, e9, e10}) + std::string(buf, got) +
                std::to_string(st.size);
       }},
      {"rename", [](Host& h, const std::string& b) {
         // The order matters: the first five renames are meant to fail and leave the tree alone,
         // the sixth replaces d/g with d/f, and the last renames the resulting file to itself.
         return errs({h.rename(b + "d/nope", b + "d/x"), h.rename(b + "d/f", b + "e"),
                      h.rename(b + "e", b + "d/f"), h.rename(b + "e", b + "d"),
                      h.rename(b + "d/f", b + "nope/x"), h.rename(b + "d/f", b + "d/g"),
                      h.rename(b + "d/g", b + "d/g")});
       }},
      {"unlink", [](Host& h, const std::string& b) {
         return errs({h.unlink(b + "d/nope"), h.unlink(b + "d"), h.unlink(b + "d/f"), h.unlink(b + "d/f")});
       }},
      {"bad fd", [](Host& h, const std::string&) {
         size_t got;
         char c;
         return errs({h.close(999), h.read(999, &c, 1, &got), h.write(999, "x", 1)});
       }},
  };
  // The scripts change files, so each run gets a fresh tree.
  for (const Case& c : cases) {
    Both both;
    std::string real = c.script(real_host(), both.tmp.path() + "/");
    std::string fake_abs = c.script(both.fake, both.tmp.path() + "/");
    EXPECT_EQ(fake_abs, real) << c.what;
    // The same operations relative to the fake's current directory.
    Both rel;
    // Comparing with the result from another temporary directory works because the scripts return
    // no paths.
    EXPECT_EQ(c.script(rel.fake, ""), real) << c.what << " (relative)";
  }
}
#endif  // _WIN32


TEST(FakeHost, KeepsFilesTimesAndListingsAndServesTheDosLayer) {
  FakeHost h;
  h.set_cwd("/board");
  h.put_file("AREA/A.DIR", "0123456789", FakeHost::noon_of(2026, 3, 4));
  h.env["ZORVANE_DRIVE_C"] = "/board";
  // DosFile is given no host, so this must come before its use. Declared ahead of f and out, it
  // also outlives them.
  ScopedHost scope(&h);

  DosFile f;
  ASSERT_EQ(f.open_read("c:\\area\\a.dir"), kDosOk);
  HostDate d;
  ASSERT_EQ(f.date(&d), kDosOk);
  EXPECT_EQ(d.year, 2026);
  EXPECT_EQ(d.month, 3);
  EXPECT_EQ(d.day, 4);
  char buf[4];
  ASSERT_EQ(f.read(buf, 4), kDosOk);
  EXPECT_EQ(std::string(buf, 4), "0123");
  ASSERT_EQ(f.close(), kDosOk);

  DosFile out;
  ASSERT_EQ(out.create("AREA\\A.$$$", true), kDosOk);
  ASSERT_EQ(out.write("new", 3), kDosOk);
  ASSERT_EQ(out.sync(), kDosOk);
  ASSERT_EQ(out.close(), kDosOk);
  ASSERT_EQ(dos_rename_over("AREA\\A.$$$", "AREA\\A.DLS"), kDosOk);
  // The exact list also shows that the temporary name is gone after the rename.
  EXPECT_EQ(h.names("/board/AREA"), (std::vector<std::string>{"A.DIR", "A.DLS"}));
  std::string got;
  ASSERT_TRUE(h.get_file("/board/AREA/A.DLS", &got));
  EXPECT_EQ(got, "new");
  EXPECT_EQ(h.open_count(), 0u);

  // A directory cannot be opened as a file; an unmapped drive is error 3.
  EXPECT_EQ(f.open_read("AREA"), DosError{5});
  EXPECT_EQ(f.open_read("D:\\X"), DosError{3});

  // The date of far-off times, and of times before 1970.
  ASSERT_EQ(h.local_date(FakeHost::noon_of(1969, 12, 31), &d), 0);
  // Packed as year, month, day: 19690000 + 1200 + 31.
  EXPECT_EQ(d.year * 10000 + d.month * 100 + d.day, 19691231);
  EXPECT_NE(h.local_date(INT64_MAX, &d), 0);
}

TEST(FakeHost, FailsLikeAFullOrProtectedDiskAndLimitsDescriptors) {
  FakeHost h;
  h.put_file("/dev/full", "");
  // A full file still opens, even for truncation; the error comes at the write.
  h.set_full("/dev/full", true);
  int fd = -1;
  ASSERT_EQ(h.open_write("/dev/full", WriteMode::kTruncate, &fd), 0);
  EXPECT_EQ(h.write(fd, "x", 1), ENOSPC);
  h.close(fd);

  h.make_dirs("/ro");
  h.put_file("/ro/old", "keep");
  // Set once the file is in place. Creating, removing and renaming change the folder, so its
  // permission decides, even for a move out of it.
  h.set_writable("/ro", false);
  EXPECT_EQ(h.open_write("/ro/new", WriteMode::kTruncate, &fd), EACCES);
  EXPECT_EQ(h.unlink("/ro/old"), EACCES);
  EXPECT_EQ(h.rename("/ro/old", "/moved"), EACCES);

  h.make_dirs("/secret");
  h.put_file("/secret/x", "x");
  h.set_readable("/secret", false);
  std::vector<std::string> names;
  EXPECT_EQ(h.list_dir("/secret", &names), EACCES);
  HostStat st;
  // One flag refuses both the listing and the lookup of an entry, which POSIX governs by separate
  // read and search bits.
  EXPECT_EQ(h.stat("/secret/x", &st), EACCES);

  // The limit is on the total stored, so it is set relative to what the earlier steps left: two
  // more bytes fit, a third does not.
  h.max_bytes = h.bytes_stored() + 2;
  ASSERT_EQ(h.open_write("/big", WriteMode::kTruncate, &fd), 0);
  EXPECT_EQ(h.write(fd, "ab", 2), 0);
  EXPECT_EQ(h.write(fd, "c", 1), ENOSPC);
  h.close(fd);

  // Earlier descriptors are closed by now, so the first open takes the one slot.
  h.max_open = 1;
  ASSERT_EQ(h.open_read("/big", &fd), 0);
  int fd2 = -1;
  EXPECT_EQ(h.open_read("/big", &fd2), EMFILE);
  h.close(fd);

  h.stdout_limit = 3;
  EXPECT_EQ(h.write_stdout("abc", 3), 0);
  EXPECT_EQ(h.write_stdout("d", 1), ENOSPC);

  int pid = 0;
  h.lp_status = 1;
  ASSERT_EQ(h.spawn_writer({"lp"}, &fd, &pid), 0);
  EXPECT_EQ(h.write(fd, "page", 4), 0);
  // Closed before the wait, as with a real pipe, where a child reading to the end of its input
  // would otherwise not finish.
  h.close(fd);
  int status = 0;
  // The return value tells whether the wait worked; the child's own failure arrives in status.
  ASSERT_EQ(h.wait_child(pid, &status), 0);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(h.lp_input, "page");
}

}  // namespace
}  // namespace zorvane
