#include "discovery/direct/direct.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "tests/support/fault_host.h"
#include "tests/support/testkit.h"

namespace zorvane {
namespace {

// A list built by hand in the given order, as a directory search could report it.
SearchNodePtr make_list(const std::vector<std::string>& names) {
  SearchNodePtr root = nullptr;
  SearchNodePtr* tail = &root;
  uint16_t tag = 0;
  for (const std::string& n : names) {
    *tail = new SearchNode{n, tag++, nullptr};
    tail = &(*tail)->next;
  }
  return root;
}

std::vector<std::string> names_of(SearchNodePtr root) {
  std::vector<std::string> out;
  for (SearchNodePtr p = root; p != nullptr; p = p->next) out.push_back(p->name);
  return out;
}

std::vector<SearchNodePtr> nodes_of(SearchNodePtr root) {
  std::vector<SearchNodePtr> out;
  for (SearchNodePtr p = root; p != nullptr; p = p->next) out.push_back(p);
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
    SearchNodePtr root = make_list(search_order);
    std::vector<SearchNodePtr> before = nodes_of(root);
    sort_dir(root, c.order);
    EXPECT_EQ(names_of(root), c.want) << "order " << int(c.order);
    // Nodes are relinked, never copied: each name stays in its own node.
    for (SearchNodePtr p : nodes_of(root)) {
      EXPECT_EQ(p, before[p->attr]) << p->name;
      EXPECT_EQ(p->name, search_order[p->attr]);
    }
    lose_dir(root);
  }
}

TEST(SortDir, ByteOrderOfNames) {
  // "." (46) < "\" (92): a file X.TXT before a directory X; a shorter prefix first;
  // no case folding ("a" after "Z"); codes above 127 after everything else.
  SearchNodePtr root = make_list({"X\\", "a", "\xE9", "X.TXT", "Z", "XY", "X"});
  sort_dir(root, kAscending);
  EXPECT_EQ(names_of(root), (Names{"X", "X.TXT", "XY", "X\\", "Z", "a", "\xE9"}));
  sort_dir(root, kDescending);
  EXPECT_EQ(names_of(root), (Names{"\xE9", "a", "Z", "X\\", "XY", "X.TXT", "X"}));
  lose_dir(root);
}

TEST(SortDir, EqualNamesKeepTheirOrderAndShortListsStay) {
  SearchNodePtr root = make_list({"B", "A", "B", "A"});
  sort_dir(root, kAscending);
  std::vector<uint16_t> tags;
  for (SearchNodePtr p : nodes_of(root)) tags.push_back(p->attr);
  EXPECT_EQ(tags, (std::vector<uint16_t>{1, 3, 0, 2}));
  lose_dir(root);

  for (uint8_t order : {0, 1, 2, 5, 6}) {
    SearchNodePtr one = make_list({"ONLY"});
    SearchNodePtr node = one;
    sort_dir(one, order);
    EXPECT_EQ(one, node);
    EXPECT_EQ(one->next, nullptr);
    lose_dir(one);
    SearchNodePtr none = nullptr;
    sort_dir(none, order);
    EXPECT_EQ(none, nullptr);
  }
}

TEST(SwapIt, ExchangesANodeWithItsSuccessor) {
  SearchNodePtr root = make_list({"A", "B", "C"});
  std::vector<SearchNodePtr> n = nodes_of(root);
  // At the head: the caller's link moves to the new first node.
  SearchNodePtr temp = n[0], next_temp = n[1];
  swap_it(root, nullptr, temp, next_temp);
  EXPECT_EQ(root, n[1]);
  EXPECT_EQ(temp, n[1]);
  EXPECT_EQ(next_temp, n[1]);
  EXPECT_EQ(names_of(root), (Names{"B", "A", "C"}));
  // In the middle: the predecessor's link changes.
  temp = n[0];
  next_temp = n[2];
  swap_it(root, n[1], temp, next_temp);
  EXPECT_EQ(root, n[1]);
  EXPECT_EQ(temp, n[2]);
  EXPECT_EQ(names_of(root), (Names{"B", "C", "A"}));
  EXPECT_EQ(n[0]->next, nullptr);
  lose_dir(root);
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
    SearchNodePtr root = get_dir(mask, attr, order);
    Names out = names_of(root);
    if (attrs != nullptr) {
      for (SearchNodePtr p = root; p != nullptr; p = p->next) attrs->push_back(p->attr);
    }
    lose_dir(root);
    EXPECT_EQ(root, nullptr);
    return out;
  }
  testkit::TempDir dir;
  FaultHost fh;
};

TEST_F(GetDir, AttributeZeroListsEveryPlainFile) {
  std::vector<uint16_t> attrs;
  EXPECT_EQ(get("C:\\*.*", 0, kUnsorted, &attrs),
            (Names{"A.TXT", "B.TXT", "C.TXT", "FILE_LONGNAME.DEF"}));
  EXPECT_EQ(attrs, (std::vector<uint16_t>{33, 32, 32, 32}));
}

TEST_F(GetDir, DirectoryAttributeKeepsOnlyDirectories) {
  std::vector<uint16_t> attrs;
  // A full 8.3 directory name takes 13 characters with its "\".
  EXPECT_EQ(get("C:\\*.*", 16, kUnsorted, &attrs), (Names{".\\", "..\\", "DIRECTRY.EXT\\", "SUB\\"}));
  EXPECT_EQ(attrs, (std::vector<uint16_t>{16, 16, 16, 16}));
  // Sorting sees the stored names: "..\" comes before ".\" since "." < "\".
  EXPECT_EQ(get("C:\\*.*", 16, kAscending), (Names{"..\\", ".\\", "DIRECTRY.EXT\\", "SUB\\"}));
  EXPECT_EQ(get("C:\\*.*", 16, kDescending), (Names{"SUB\\", "DIRECTRY.EXT\\", ".\\", "..\\"}));
}

TEST_F(GetDir, EveryAttributeBitMustBeCarried) {
  EXPECT_EQ(get("C:\\*.*", 32, kUnsorted), (Names{"A.TXT", "B.TXT", "C.TXT", "FILE_LONGNAME.DEF"}));
  EXPECT_EQ(get("C:\\*.*", 1, kUnsorted), (Names{"A.TXT"}));
  EXPECT_EQ(get("C:\\*.*", 2, kUnsorted), (Names{".HIDDEN"}));
  EXPECT_EQ(get("C:\\*.*", 48, kUnsorted), Names{});
}

TEST_F(GetDir, LongNamesAreWhole) {
  EXPECT_EQ(get("c:file*.def", 0, kAscending), (Names{"FILE_LONGNAME.DEF"}));
}

TEST_F(GetDir, NoMatchIsTheNullListForEverySortOrder) {
  for (uint8_t order : {0, 1, 2, 3, 5, 6}) {
    EXPECT_EQ(get("C:\\*.XYZ", 0, order), Names{});
    EXPECT_EQ(get("C:\\NOSUCH\\*.*", 16, order), Names{});
    EXPECT_EQ(get("D:\\*.*", 16, order), Names{});
  }
  SearchNodePtr none = nullptr;
  lose_dir(none);
  EXPECT_EQ(none, nullptr);
}

}  // namespace
}  // namespace zorvane
