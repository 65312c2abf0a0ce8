#include "driver/run.h"

#include <gtest/gtest.h>

namespace zorvane {
namespace {

TEST(Run, ProgramName) {
  struct Case {
    const char* argv0;
    const char* want;
  };
  const Case cases[] = {{"C:\\BBS\\UTIL\\REPORTS.EXE", "REPORTS"},
                        {"./build/zorvane", "zorvane"},
                        {"/usr/bin/zorvane.bin.old", "zorvane"},
                        {"zorvane", "zorvane"},
                        {"", ""},
                        {"dir/", ""}};
  for (const Case& c : cases) EXPECT_EQ(program_name(c.argv0), c.want) << c.argv0;
}

}  // namespace
}  // namespace zorvane
