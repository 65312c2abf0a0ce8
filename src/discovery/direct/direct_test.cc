#include "discovery/direct/direct.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "tests/support/fault_host.h"
#include "tests/support/testkit.h"

namespace zorvane {
namespace {

// A list built by hand in the given order, as a directory search could report it.
DIR_RECORD_PTR make_list(const std::vector<std::string>& names) {
  DIR_RECORD_PTR root = nullptr;
  DIR_RECORD_PTR* tail = &root;
  uint16_t tag = 0;
  for (const std::string& n : names) {
    *tail = new DIR_RECORD{n, tag++, nullptr};
    tail = &(*tail)->NEXT;
  }
  return root;
}

std::vector<std::string> names_of(DIR_RECORD_PTR root) {
  std::vector<std::string> out;
  for (DIR_RECORD_PTR p = root; p != nullptr; p = p->NEXT) out.push_back(p->NAME);
  return out;
}

std::vector<DIR_RECORD_PTR> nodes_of(DIR_RECORD_PTR root) {
  std::vector<DIR_RECORD_PTR> out;
  for (DIR_RECORD_PTR p = root; p != nullptr; p = p->NEXT) out.push_back(p);
  return out;
}

using Names = std::vector<std::string>;

TEST(SortDir, OrderBitsDecideTheOrder) {
  struct Case {
    uint8_t order;
    Names want;
  };
  const Names search_order{"B", "C", "A"};
  const Case cases[] = {
      {0, search_order}, {3, search_order}, {4, search_order}, {7, search_order},
      {1, {"A", "B", "C"}}, {5, {"A", "B", "C"}}, {2, {"C", "B", "A"}}, {6, {"C", "B", "A"}},
  };
  for (const Case& c : cases) {
    DIR_RECORD_PTR root = make_list(search_order);
    std::vector<DIR_RECORD_PTR> before = nodes_of(root);
    SORT_DIR(root, c.order);
    EXPECT_EQ(names_of(root), c.want) << "order " << int(c.order);
    // Nodes are relinked, never copied: each name stays in its own node.
    for (DIR_RECORD_PTR p : nodes_of(root)) {
      EXPECT_EQ(p, before[p->ATTR]) << p->NAME;
      EXPECT_EQ(p->NAME, search_order[p->ATTR]);
    }
    LOSE_DIR(root);
  }
}

TEST(SortDir, ByteOrderOfNames) {
  // "." (46) < "\" (92): a file X.TXT before a directory X; a shorter prefix first;
  // no case folding ("a" after "Z"); codes above 127 after everything else.
  DIR_RECORD_PTR root = make_list({"X\\", "a", "\xE9", "X.TXT", "Z", "XY", "X"});
  SORT_DIR(root, K_ASCENDING);
  EXPECT_EQ(names_of(root), (Names{"X", "X.TXT", "XY", "X\\", "Z", "a", "\xE9"}));
  SORT_DIR(root, K_DECENDING);
  EXPECT_EQ(names_of(root), (Names{"\xE9", "a", "Z", "X\\", "XY", "X.TXT", "X"}));
  LOSE_DIR(root);
}

TEST(SortDir, EqualNamesKeepTheirOrderAndShortListsStay) {
  DIR_RECORD_PTR root = make_list({"B", "A", "B", "A"});
  SORT_DIR(root, K_ASCENDING);
  std::vector<uint16_t> tags;
  for (DIR_RECORD_PTR p : nodes_of(root)) tags.push_back(p->ATTR);
  EXPECT_EQ(tags, (std::vector<uint16_t>{1, 3, 0, 2}));
  LOSE_DIR(root);

  for (uint8_t order : {0, 1, 2, 5, 6}) {
    DIR_RECORD_PTR one = make_list({"ONLY"});
    DIR_RECORD_PTR node = one;
    SORT_DIR(one, order);
    EXPECT_EQ(one, node);
    EXPECT_EQ(one->NEXT, nullptr);
    LOSE_DIR(one);
    DIR_RECORD_PTR none = nullptr;
    SORT_DIR(none, order);
    EXPECT_EQ(none, nullptr);
  }
}

TEST(SwapIt, ExchangesANodeWithItsSuccessor) {
  DIR_RECORD_PTR root = make_list({"A", "B", "C"});
  std::vector<DIR_RECORD_PTR> n = nodes_of(root);
  // At the head: the caller's link moves to the new first node.
  DIR_RECORD_PTR temp = n[0], next_temp = n[1];
  SWAP_IT(root, nullptr, temp, next_temp);
  EXPECT_EQ(root, n[1]);
  EXPECT_EQ(temp, n[1]);
  EXPECT_EQ(next_temp, n[1]);
  EXPECT_EQ(names_of(root), (Names{"B", "A", "C"}));
  // In the middle: the predecessor's link changes.
  temp = n[0];
  next_temp = n[2];
  SWAP_IT(root, n[1], temp, next_temp);
  EXPECT_EQ(root, n[1]);
  EXPECT_EQ(temp, n[2]);
  EXPECT_EQ(names_of(root), (Names{"B", "C", "A"}));
  EXPECT_EQ(n[0]->NEXT, nullptr);
  LOSE_DIR(root);
  EXPECT_EQ(root, nullptr);
}

class GetDir : public ::testing::Test {
 protected:
  GetDir() : fh(real_host()) {
    testkit::write_file(dir.at("c.txt"), "x");
    testkit::write_file(dir.at("A.TXT"), "x");
    ::chmod(dir.at("A.TXT").c_str(), 0444);
    testkit::write_file(dir.at("b.txt"), "x");
    testkit::write_file(dir.at(".hidden"), "x");
    testkit::write_file(dir.at("File_LongName.Def"), "x");
    testkit::make_dirs(dir.at("Sub"));
    testkit::make_dirs(dir.at("directry.ext"));
    fh.env = {{"ZORVANE_DRIVE_C", dir.path()}};
    fh.env_only = true;
  }
  Names get(const std::string& mask, uint16_t attr, uint8_t order, std::vector<uint16_t>* attrs = nullptr) {
    ScopedHost scope(&fh);
    DIR_RECORD_PTR root = GET_DIR(mask, attr, order);
    Names out = names_of(root);
    if (attrs != nullptr) {
      for (DIR_RECORD_PTR p = root; p != nullptr; p = p->NEXT) attrs->push_back(p->ATTR);
    }
    LOSE_DIR(root);
    EXPECT_EQ(root, nullptr);
    return out;
  }
  testkit::TempDir dir;
  FaultHost fh;
};

TEST_F(GetDir, AttributeZeroListsEveryPlainFile) {
  std::vector<uint16_t> attrs;
  EXPECT_EQ(get("C:\\*.*", 0, K_UNSORTED, &attrs),
            (Names{"A.TXT", "B.TXT", "C.TXT", "FILE_LONGNAME.DEF"}));
  EXPECT_EQ(attrs, (std::vector<uint16_t>{33, 32, 32, 32}));
}

TEST_F(GetDir, DirectoryAttributeKeepsOnlyDirectories) {
  std::vector<uint16_t> attrs;
  // A full 8.3 directory name takes 13 characters with its "\".
  EXPECT_EQ(get("C:\\*.*", 16, K_UNSORTED, &attrs), (Names{".\\", "..\\", "DIRECTRY.EXT\\", "SUB\\"}));
  EXPECT_EQ(attrs, (std::vector<uint16_t>{16, 16, 16, 16}));
  // Sorting sees the stored names: "..\" comes before ".\" since "." < "\".
  EXPECT_EQ(get("C:\\*.*", 16, K_ASCENDING), (Names{"..\\", ".\\", "DIRECTRY.EXT\\", "SUB\\"}));
  EXPECT_EQ(get("C:\\*.*", 16, K_DECENDING), (Names{"SUB\\", "DIRECTRY.EXT\\", ".\\", "..\\"}));
}

TEST_F(GetDir, EveryAttributeBitMustBeCarried) {
  EXPECT_EQ(get("C:\\*.*", 32, K_UNSORTED), (Names{"A.TXT", "B.TXT", "C.TXT", "FILE_LONGNAME.DEF"}));
  EXPECT_EQ(get("C:\\*.*", 1, K_UNSORTED), (Names{"A.TXT"}));
  EXPECT_EQ(get("C:\\*.*", 2, K_UNSORTED), (Names{".HIDDEN"}));
  EXPECT_EQ(get("C:\\*.*", 48, K_UNSORTED), Names{});
}

TEST_F(GetDir, LongNamesAreWhole) {
  EXPECT_EQ(get("c:file*.def", 0, K_ASCENDING), (Names{"FILE_LONGNAME.DEF"}));
}

TEST_F(GetDir, NoMatchIsTheNullListForEverySortOrder) {
  for (uint8_t order : {0, 1, 2, 3, 5, 6}) {
    EXPECT_EQ(get("C:\\*.XYZ", 0, order), Names{});
    EXPECT_EQ(get("C:\\NOSUCH\\*.*", 16, order), Names{});
    EXPECT_EQ(get("D:\\*.*", 16, order), Names{});
  }
  DIR_RECORD_PTR none = nullptr;
  LOSE_DIR(none);
  EXPECT_EQ(none, nullptr);
}

}  // namespace
}  // namespace zorvane
