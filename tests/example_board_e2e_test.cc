// The bundled example board: the committed files are what the generator
// writes, and the job runs on a copy of them as scripts/run-example.sh does.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/testkit.h"

namespace zorvane {
namespace {

namespace fs = std::filesystem;

const std::string kExample = ZORVANE_SOURCE_DIR "/example";

std::vector<std::string> tree(const std::string& root) {
  std::vector<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.is_regular_file()) files.push_back(fs::relative(e.path(), root).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(ExampleBoard, CommittedFilesAreTheGeneratorsOutput) {
  testkit::TempDir dir;
  testkit::Launch how;
  how.program = ZORVANE_EXAMPLE_GENERATOR;
  how.argv0 = "make_example_board";
  how.args = {dir.at("example")};
  how.cwd = dir.path();
  testkit::Result made_by = testkit::launch(how);
  ASSERT_EQ(made_by.not_started, "");
  ASSERT_EQ(made_by.exit_code, 0) << made_by.out;
  std::vector<std::string> made = tree(dir.at("example"));
  std::vector<std::string> committed = tree(kExample);
  std::erase(committed, ".gitattributes");
  ASSERT_EQ(made, committed);
  for (const std::string& f : made) {
    EXPECT_EQ(testkit::read_file(dir.at("example/" + f)), testkit::read_file(kExample + "/" + f)) << f;
  }
}

TEST(ExampleBoard, HistoryRunsOnACopy) {
  testkit::TempDir dir;
  fs::copy(kExample, dir.path(), fs::copy_options::recursive);
  const std::vector<std::pair<std::string, std::string>> env = {{"ZORVANE_DRIVE_C", dir.at("drive_c")}};

  testkit::Result first = testkit::run_binary({"-s", "-d"}, dir.path(), env);
  EXPECT_EQ(first.exit_code, 0) << first.out;
  // Downloads since the saved counters: TETRIX12.ZIP 412 - 380 = 32, and so
  // on; GRAPHICS has no history yet, so VIEWGIF3.ZIP counts all its 187.
  std::vector<testkit::Report> reports = testkit::parse_reports(first.out);
  ASSERT_FALSE(reports.empty()) << first.out;
  const testkit::Report& global = reports.back();
  ASSERT_EQ(global.name, "Global") << first.out;
  ASSERT_GE(global.lines.size(), 2u) << first.out;
  EXPECT_EQ(global.lines[0], "  1 VIEWGIF3.ZIP 133.0K 187  07-19-94  GIF and PCX viewer for SVGA");
  EXPECT_EQ(global.lines[1], "  2 FRACTL20.ZIP 244.0K 122  12-01-94  Fractal explorer, 256 colours");
  // One report per area; GAMES is listed in both definition files but scanned once.
  std::vector<std::string> names;
  for (const testkit::Report& r : reports) names.push_back(r.name);
  EXPECT_EQ(names, (std::vector<std::string>{"GAMES", "UTILS", "COMMS", "GRAPHICS", "PROGRAM", "TEXTS", "Global"}));

  // The history files were rewritten in the copy: a second run counts nothing.
  testkit::Result second = testkit::run_binary({"-s"}, dir.path(), env);
  EXPECT_EQ(second.exit_code, 0) << second.out;
  EXPECT_TRUE(second.out.ends_with("----------\r\n")) << second.out;
  EXPECT_NE(testkit::read_file(dir.at("drive_c/files/games/GAMES.DLS")),
            testkit::read_file(kExample + "/drive_c/files/games/GAMES.DLS"));
}

}  // namespace
}  // namespace zorvane
