#include "discovery/system_paths.h"

#include <gtest/gtest.h>

#include <vector>

namespace zorvane {
namespace {

std::vector<std::string> stored(const PATH_LIST_TYPE& p) {
  return std::vector<std::string>(p.NAMES.begin(), p.NAMES.begin() + p.NUM);
}

TEST(AddPath, UpperCasedWithFinalBackslashAndStoredOnce) {
  PATH_LIST_TYPE p;
  for (const char* n : {"C:\\BBS", "c:\\bbs\\", "C:\\FILES", "", "c:/Files\\", "", "C:\\FILES\\\\"}) {
    ADD_PATH(p, n);
  }
  // "C:\FILES\\" differs by a second "\", and "c:/Files" by its separator: both are new.
  EXPECT_EQ(stored(p), (std::vector<std::string>{"C:\\BBS\\", "C:\\FILES\\", "", "C:/FILES\\",
                                                 "C:\\FILES\\\\"}));
}

TEST(AddPath, TwentySeventhPathIsDropped) {
  PATH_LIST_TYPE p;
  for (char c = 'A'; c <= 'Z'; ++c) ADD_PATH(p, std::string("C:\\") + c);
  ASSERT_EQ(p.NUM, 26);
  ADD_PATH(p, "C:\\EXTRA");
  EXPECT_EQ(p.NUM, 26);
  EXPECT_EQ(p.NAMES[25], "C:\\Z\\");
}

}  // namespace
}  // namespace zorvane
