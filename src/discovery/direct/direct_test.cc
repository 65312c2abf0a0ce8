/*
 * Runs get_dir against a temporary folder filled with a known mix of files and directories. The
 * fixture builds the folder and maps drive C: to it, and each test goes through get, which returns
 * the names in search order and, on request, their attributes.
 */
#include "discovery/direct/direct.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "tests/support/fault_host.h"
#include "tests/support/testkit.h"

namespace zorvane {
namespace {

using Names = std::vector<std::string>;

// Directory searches on a real folder mapped as drive C:.
class GetDir : public ::testing::Test {
 protected:
  GetDir() : fh(real_host()) {
    testkit::write_file(dir.at("c.txt"), "x");
    // Made read-only after it is written, so that one file differs from the others in its
    // attribute.
    testkit::write_file(dir.at("A.TXT"), "x");
    ::chmod(dir.at("A.TXT").c_str(), 0444);
    testkit::write_file(dir.at("b.txt"), "x");
    testkit::write_file(dir.at(".hidden"), "x");
    // Longer than 8.3 and in mixed case, to show that names come back upper-cased and uncut.
    testkit::write_file(dir.at("File_LongName.Def"), "x");
    testkit::make_dirs(dir.at("Sub"));
    testkit::make_dirs(dir.at("directry.ext"));
    fh.env = {{"ZORVANE_DRIVE_C", dir.path()}};
    fh.env_only = true;
  }
  Names get(const std::string& mask, uint16_t attr, std::vector<uint16_t>* attrs = nullptr) {
    ScopedHost scope(&fh);
    Names out;
    for (const ListedEntry& e : get_dir(mask, attr)) {
      out.push_back(e.name);
      if (attrs != nullptr) attrs->push_back(e.attr);
    }
    return out;
  }
  testkit::TempDir dir;
  // Declared after dir, so it is destroyed before the folder is removed.
  FaultHost fh;
};

TEST_F(GetDir, AttributeZeroListsEveryPlainFile) {
  std::vector<uint16_t> attrs;
  EXPECT_EQ(get("C:\\*.*", 0, &attrs),
            (Names{"A.TXT", "B.TXT", "C.TXT", "FILE_LONGNAME.DEF"}));
  // A.TXT has 33, that is 32 plus 1 for read-only; the other files have 32. The hidden file and
  // both directories are absent.
  EXPECT_EQ(attrs, (std::vector<uint16_t>{33, 32, 32, 32}));
}

TEST_F(GetDir, DirectoryAttributeKeepsOnlyDirectories) {
  std::vector<uint16_t> attrs;
  // A full 8.3 directory name takes 13 characters with its "\".
  EXPECT_EQ(get("C:\\*.*", 16, &attrs), (Names{".\\", "..\\", "DIRECTRY.EXT\\", "SUB\\"}));
  EXPECT_EQ(attrs, (std::vector<uint16_t>{16, 16, 16, 16}));
}

TEST_F(GetDir, EveryAttributeBitMustBeCarried) {
  EXPECT_EQ(get("C:\\*.*", 32), (Names{"A.TXT", "B.TXT", "C.TXT", "FILE_LONGNAME.DEF"}));
  EXPECT_EQ(get("C:\\*.*", 1), (Names{"A.TXT"}));
  EXPECT_EQ(get("C:\\*.*", 2), (Names{".HIDDEN"}));
  // No entry carries both 16 and 32, so the list is empty though each bit alone finds some.
  EXPECT_EQ(get("C:\\*.*", 48), Names{});
}

TEST_F(GetDir, LongNamesAreWhole) {
  EXPECT_EQ(get("c:file*.def", 0), (Names{"FILE_LONGNAME.DEF"}));
}

TEST_F(GetDir, NoMatchIsAnEmptyList) {
  EXPECT_EQ(get("C:\\*.XYZ", 0), Names{});
  EXPECT_EQ(get("C:\\NOSUCH\\*.*", 16), Names{});
  // Only drive C: is given a folder in the fixture, so a search on D: finds nothing.
  EXPECT_EQ(get("D:\\*.*", 16), Names{});
}

}  // namespace
}  // namespace zorvane
