/*
 * Checks the host path functions against tables picked at build time by _WIN32, so the same test
 * bodies cover either system's rules. Each row of kJoins serves twice: host_join must build the
 * joined text, and host_folder_of must cut that text back to what precedes the name.
 */
#include "os/host_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorvane {
namespace {

struct JoinCase {
  // A row's name must hold no separator, because host_folder_of cuts after the last one in the
  // joined path.
  std::string dir, name, joined;
};

#ifdef _WIN32
// Windows: either separator, a drive's root or a share is whole, and a
// folder written with backslashes alone is continued with one.
const JoinCase kJoins[] = {
    {"", "A.DIR", "A.DIR"},
    {"C:\\BBS", "A.DIR", "C:\\BBS\\A.DIR"},
    {"C:\\BBS\\", "A.DIR", "C:\\BBS\\A.DIR"},
    {"C:/BBS", "A.DIR", "C:/BBS/A.DIR"},
    {"C:\\BBS/FILES", "A.DIR", "C:\\BBS/FILES/A.DIR"},
    {"files", "A.DIR", "files/A.DIR"},
};
const std::vector<std::string> kAbsolute = {"/srv", "\\BBS", "C:\\BBS", "C:/BBS", "\\\\server\\share"};
const std::vector<std::string> kRelative = {"", "BBS", "C:BBS", ".\\BBS", "C:"};
#else
const JoinCase kJoins[] = {
    {"", "A.DIR", "A.DIR"},
    {"/srv/bbs", "A.DIR", "/srv/bbs/A.DIR"},
    {"/srv/bbs/", "A.DIR", "/srv/bbs/A.DIR"},
    {"/", "A.DIR", "/A.DIR"},
    {"C:\\BBS", "A.DIR", "C:\\BBS/A.DIR"},  // a backslash is part of a POSIX name
    {"files", "A.DIR", "files/A.DIR"},
};
const std::vector<std::string> kAbsolute = {"/", "/srv/bbs"};
const std::vector<std::string> kRelative = {"", "bbs", "./bbs", "C:\\BBS", "\\BBS"};
#endif

TEST(HostPaths, JoinAbsoluteAndFolder) {
  for (const JoinCase& c : kJoins) {
    EXPECT_EQ(host_join(c.dir, c.name), c.joined) << c.dir << " + " << c.name;
    // The closing separator stays: "/srv/bbs/A.DIR" has 14 characters, less 5 for the name, which
    // leaves "/srv/bbs/".
    EXPECT_EQ(host_folder_of(c.joined), c.joined.substr(0, c.joined.size() - c.name.size())) << c.joined;
  }
  for (const std::string& p : kAbsolute) EXPECT_TRUE(is_absolute_host_path(p)) << p;
  for (const std::string& p : kRelative) EXPECT_FALSE(is_absolute_host_path(p)) << p;
}

TEST(HostPaths, KeysTellPathsApartAsTheFileSystemDoes) {
#ifdef _WIN32
  EXPECT_EQ(host_path_key("C:\\Bbs\\Global.txt"), host_path_key("c:\\BBS\\GLOBAL.TXT"));
#else
  EXPECT_NE(host_path_key("/bbs/Global.txt"), host_path_key("/bbs/GLOBAL.TXT"));
#endif
  EXPECT_NE(host_path_key("/bbs/a.txt"), host_path_key("/bbs/b.txt"));
  // The length 10 carries the NUL into the string; built from the bare literal it would stop at
  // "A.DIR" and this check would fail.
  EXPECT_TRUE(names_nothing(std::string("A.DIR\0.TXT", 10)));
  EXPECT_FALSE(names_nothing("A.DIR"));
}

}  // namespace
}  // namespace zorvane
