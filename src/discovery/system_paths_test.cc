/*
 * Checks how add_path normalises, skips duplicates and stops at the capacity.
 */
#include "discovery/system_paths.h"

#include <gtest/gtest.h>

#include <vector>

namespace zorvane {
namespace {

// Copies only the slots in use, as the array always holds 26 strings.
std::vector<std::string> stored(const PathList& p) {
  return std::vector<std::string>(p.names.begin(), p.names.begin() + p.num);
}

TEST(AddPath, UpperCasedWithFinalBackslashAndStoredOnce) {
  PathList p;
  // An empty path is stored once too, without a backslash; the second one is a duplicate.
  for (const char* n : {"C:\\BBS", "c:\\bbs\\", "C:\\FILES", "", "c:/Files\\", "", "C:\\FILES\\\\"}) {
    add_path(p, n);
  }
  // "C:\FILES\\" differs by a second "\", and "c:/Files" by its separator: both are new.
  EXPECT_EQ(stored(p), (std::vector<std::string>{"C:\\BBS\\", "C:\\FILES\\", "", "C:/FILES\\",
                                                 "C:\\FILES\\\\"}));
}

TEST(AddPath, TwentySeventhPathIsDropped) {
  PathList p;
  // The 26 letters fill the list exactly, leaving "Z" at index 25.
  for (char c = 'A'; c <= 'Z'; ++c) add_path(p, std::string("C:\\") + c);
  ASSERT_EQ(p.num, 26);
  add_path(p, "C:\\EXTRA");
  EXPECT_EQ(p.num, 26);
  EXPECT_EQ(p.names[25], "C:\\Z\\");
}

}  // namespace
}  // namespace zorvane
