/*
 * Checks the mask matcher by itself, then the whole directory search against a real temporary
 * folder that a fault-injecting host presents as drive Q. The fixture builds the folder afresh for
 * each test, and its helper turns what the search finds into name and attribute pairs, so that one
 * comparison covers names, attribute bits and order. The folder tests need POSIX links, fifos and
 * modes, so on Windows the mask table alone runs.
 */
#include "dos/dir_search.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "tests/support/fault_host.h"
#include "tests/support/testkit.h"

namespace zorvane {
namespace {

TEST(MaskMatches, Table) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // In "FILE1.DEF.BAK" the first ".DEF" matches with name left over, so the matcher goes back to
  // the star and finds no later ".DEF" to end on.
  const Case cases[] = {
      {"FILE*.DEF", "FILE1.DEF", true},
      {"FILE*.DEF", "file1.def", true},
      {"FILE*.DEF", "File_LongName.Def", true},
      {"FILE*.DEF", "FILE.DEF", true},
      {"FILE*.DEF", "FILE1.DEF.BAK", false},
      {"FILE*.DEF", "FILE1.DEFX", false},
      {"FILE*.DEF", "XFILE1.DEF", false},
      {"FILE*.DEF", ".FILE1.DEF", false},
      {"FILE?.DEF", "FILE1.DEF", true},
      {"FILE?.DEF", "FILE10.DEF", false},
      {"FILE?.DEF", "FILE.DEF", false},
      {"*.*", "A.TXT", true},
      {"*.*", "NODOT", true},   // ".*" also matches a name with no dot
      {"*.*", ".", true},
      {"*.*", "..", true},
      {"FILE*.*", "FILE", true},
      {"FILE.*", "FILEX", false},
      {"*.TXT", "NODOT", false},
      {"*", "A.B.C", true},
      {"*X*Y", "aXbXcY", true},
      {"*X*Y", "aXbXcYz", false},
      {"a?c", "ABC", true},
      {"abc", "abd", false},
      {"", "", true},
      {"", "A", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mask_matches(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
  }
}

#ifndef _WIN32  // symbolic links and fifos as POSIX makes them; left out of the Windows tests
// A directory with every kind of entry the search must tell apart.
class DirSearch : public ::testing::Test {
 protected:
  DirSearch() : fh(real_host()) {
    testkit::write_file(dir.at("b.txt"), "x");
    testkit::write_file(dir.at("A.TXT"), "x");
    ::chmod(dir.at("A.TXT").c_str(), 0444);
    testkit::write_file(dir.at("NoDot"), "x");
    testkit::write_file(dir.at(".hidden"), "x");
    testkit::make_dirs(dir.at("Sub"));
    testkit::write_file(dir.at("Sub/inner.def"), "x");
    testkit::make_dirs(dir.at("DIRECTRY.EXT"));
    // The search looks at an entry through its links, so these two count as a file and a
    // directory, while the dangling one fails that look.
    EXPECT_EQ(::symlink("b.txt", dir.at("link.txt").c_str()), 0);
    EXPECT_EQ(::symlink("Sub", dir.at("linkdir").c_str()), 0);
    EXPECT_EQ(::symlink("missing", dir.at("dangle.txt").c_str()), 0);
    EXPECT_EQ(::mkfifo(dir.at("pipe.txt").c_str(), 0644), 0);
    // Q is the one drive mapped here; the test for a missing drive relies on R having no entry.
    fh.env = {{"ZORVANE_DRIVE_Q", dir.path()}};
    fh.env_only = true;
  }

  std::vector<std::pair<std::string, uint16_t>> search(const std::string& mask, uint16_t attr) {
    ScopedHost scope(&fh);
    std::vector<SearchEntry> found;
    dir_search(mask, attr, &found);
    std::vector<std::pair<std::string, uint16_t>> out;
    for (const SearchEntry& e : found) out.emplace_back(e.name, e.attr);
    return out;
  }

  testkit::TempDir dir;
  FaultHost fh;
};

using Listing = std::vector<std::pair<std::string, uint16_t>>;

TEST_F(DirSearch, PlainFilesSortedUpperCasedWithAttributes) {
  // Attribute 0: no directory, no hidden file; links count as their targets;
  // a dangling link and a fifo are not reported.
  EXPECT_EQ(search("Q:\\*.*", 0),
            (Listing{{"A.TXT", 33}, {"B.TXT", 32}, {"LINK.TXT", 32}, {"NODOT", 32}}));
}

TEST_F(DirSearch, SearchAttributeAdmitsDirectoriesAndHiddenFiles) {
  // With no separator the mask is cut after the colon. The read-only and archive bits never keep
  // an entry out, so A.TXT (32 + 1) is listed though 16 holds neither; .hidden needs bit 2.
  EXPECT_EQ(search("Q:*.*", 16), (Listing{{".", 16},
                                          {"..", 16},
                                          {"A.TXT", 33},
                                          {"B.TXT", 32},
                                          {"DIRECTRY.EXT", 16},
                                          {"LINK.TXT", 32},
                                          {"LINKDIR", 16},
                                          {"NODOT", 32},
                                          {"SUB", 16}}));
  EXPECT_EQ(search("Q:\\*", 2),
            (Listing{{".HIDDEN", 34}, {"A.TXT", 33}, {"B.TXT", 32}, {"LINK.TXT", 32}, {"NODOT", 32}}));
}

TEST_F(DirSearch, MaskDirectoryPartResolvedLikeAnyPath) {
  const Listing inner{{"INNER.DEF", 32}};
  EXPECT_EQ(search("Q:\\SUB\\*.DEF", 0), inner);
  // The folder resolves here; it is the pattern that INNER.DEF fails.
  EXPECT_EQ(search("q:/sub/FILE*.DEF", 0), Listing{});
  EXPECT_EQ(search("Q:\\sub/I?NER.*", 0), inner);
  EXPECT_EQ(search(dir.path() + "/SUB\\*.DEF", 0), inner);
  EXPECT_EQ(search("Q:\\LINKDIR\\*.DEF", 0), inner);
}

TEST_F(DirSearch, NothingForMissingDirectoryOrDrive) {
  EXPECT_EQ(search("Q:\\NOSUCH\\*.*", 16), Listing{});
  EXPECT_EQ(search("Q:\\B.TXT\\*.*", 16), Listing{});
  EXPECT_EQ(search("R:\\*.*", 16), Listing{});
  // The folder exists, but nothing follows the last separator, and an empty pattern matches no
  // entry, not even ".".
  EXPECT_EQ(search("Q:\\SUB\\", 16), Listing{});
}

TEST_F(DirSearch, FailedListingReportsNothing) {
  // Operation 1 lists the drive's root.
  fh.fail_at(1, EIO);
  // The search returns before it adds "." and "..", which this mask and attribute would otherwise
  // report.
  EXPECT_EQ(search("Q:*.*", 16), Listing{});
}

#endif  // _WIN32

}  // namespace
}  // namespace zorvane
