// The bundled example board: the committed files are what the generator
// writes, and the job runs on a copy of them as scripts/run-example.sh does.
// The JSON document of a run (--json=) holds that run's text reports, field
// by field, and changes no other output.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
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

// --- The JSON document (--json=)

// A fresh copy of the example board in `dir`, its history files dated
// 1 June 1995 as scripts/run-example.sh dates them.
std::vector<std::pair<std::string, std::string>> example_copy(const testkit::TempDir& dir) {
  fs::copy(kExample, dir.path(), fs::copy_options::recursive);
  for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
    std::string ext = e.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".dls") testkit::set_mtime(e.path().string(), 1995, 6, 1);
  }
  return {{"ZORVANE_DRIVE_C", dir.at("drive_c")}};
}

// An entry line of a text report, cut at its columns.
struct ShownEntry {
  std::string rank, name, size, downloads, date, description;
};
ShownEntry shown_entry(const std::string& line) {
  static const std::regex kLine(R"(^ *([0-9]+) (\S+) +([0-9]+\.[0-9]K) *([0-9]+)  ([0-9]{2}-[0-9]{2}-[0-9]{2})  (.*)$)");
  std::smatch m;
  EXPECT_TRUE(std::regex_match(line, m, kLine)) << line;
  if (m.empty()) return {};
  return {m[1], m[2], m[3], m[4], m[5], m[6]};
}

// The period each report's title shows: (name, "from" date or "", "to" date).
std::vector<std::vector<std::string>> title_periods(const std::string& out) {
  static const std::regex kTitle(R"(\((.*)\) (?:as of|from ([0-9-]{8}) to) ([0-9-]{8})\r\n)");
  std::vector<std::vector<std::string>> found;
  for (std::sregex_iterator it(out.begin(), out.end(), kTitle), end; it != end; ++it) {
    found.push_back({(*it)[1], (*it)[2], (*it)[3]});
  }
  return found;
}

// "1994-07-19" as the reports write it, "07-19-94".
std::string as_mm_dd_yy(const std::string& iso) {
  return iso.size() == 10 ? iso.substr(5, 2) + "-" + iso.substr(8, 2) + "-" + iso.substr(2, 2) : "(" + iso + ")";
}

nlohmann::json read_json(const std::string& path) {
  nlohmann::json doc = nlohmann::json::parse(testkit::read_file(path), nullptr, /*allow_exceptions=*/false);
  EXPECT_FALSE(doc.is_discarded()) << path;
  return doc;
}

// The areas' descriptions, from the definition files.
const std::map<std::string, std::string> kAreaDescriptions = {
    {"GAMES", "Games and Diversions"},   {"UTILS", "Disk and System Utilities"},
    {"COMMS", "Modems and Communications"}, {"GRAPHICS", "Graphics and Images"},
    {"PROGRAM", "Programming"},          {"TEXTS", "Text Files and Lists"},
};

// Every report of the document is the text report of the same run: its
// name, its period as the title shows it, and each entry field by field as
// its line shows it (rank, name, size, downloads, date, description).
void expect_document_is_the_text_reports(const nlohmann::json& doc, const std::string& out) {
  const std::vector<testkit::Report> reports = testkit::parse_reports(out);
  const std::vector<std::vector<std::string>> periods = title_periods(out);
  ASSERT_EQ(periods.size(), reports.size()) << out;
  ASSERT_TRUE(doc["reports"].is_array());
  ASSERT_EQ(doc["reports"].size(), reports.size());
  for (size_t i = 0; i < reports.size(); ++i) {
    const nlohmann::json& r = doc["reports"][i];
    const testkit::Report& text = reports[i];
    SCOPED_TRACE(text.name);
    EXPECT_EQ(r["name"], text.name);
    const std::string from = periods[i][1];
    EXPECT_EQ(r["period"]["from"].is_null() ? "" : as_mm_dd_yy(r["period"]["from"]), from);
    EXPECT_EQ(as_mm_dd_yy(r["period"]["to"]), periods[i][2]);
    ASSERT_EQ(r["entries"].size(), text.lines.size());
    for (size_t k = 0; k < text.lines.size(); ++k) {
      const nlohmann::json& e = r["entries"][k];
      const ShownEntry shown = shown_entry(text.lines[k]);
      SCOPED_TRACE(text.lines[k]);
      EXPECT_EQ(std::to_string(e["rank"].get<int>()), shown.rank);
      EXPECT_EQ(e["name"], shown.name);
      EXPECT_EQ(e["size"], shown.size);
      EXPECT_EQ(std::to_string(e["downloads"].get<int>()), shown.downloads);
      EXPECT_EQ(e["date_text"], shown.date);
      EXPECT_EQ(as_mm_dd_yy(e["date"]), shown.date);
      EXPECT_EQ(e["description"], shown.description);
      // Every file of the board is a multiple of a kilobyte.
      EXPECT_EQ(e["size_bytes"].get<int>(), std::stoi(shown.size) * 1024);
      EXPECT_EQ(e["offline"], false);
      if (text.name != "Global") {
        EXPECT_EQ(e["area"], text.name);
      }
    }
    if (text.name == "Global") {
      EXPECT_TRUE(r["description"].is_null() && r["area_dir"].is_null());
    } else {
      EXPECT_EQ(r["description"], kAreaDescriptions.at(text.name));
      EXPECT_TRUE(r["area_dir"].get<std::string>().ends_with("\\" + text.name + ".DIR")) << r["area_dir"];
    }
  }
}

TEST(ExampleBoard, TheJsonDocumentIsTheTextReportsOfTheSameRun) {
  struct Case {
    std::vector<std::string> args;
    std::string mode;
    // Totals worked out from the generator's files: GAMES's, and the board's.
    std::vector<uint64_t> games, global;
  };
  const Case cases[] = {
      // GAMES: 412 + 275 + 198 + 131 + 96 + 57 + 0 downloads in 1672 KB; the
      // board: 31 files, 5021 downloads in 6076 KB.
      {{"-d", "--json=top.json"}, "all-time", {7, 1169, 1672 * 1024}, {31, 5021, 6076 * 1024}},
      // Since the saved counters: GAMES 32 + 15 + 48 + 0 + 96 + 17 + 0; the
      // board 208 + 151 + 103 + 452 (GRAPHICS, no history yet) + 111 + 53.
      {{"-s", "-d", "-5", "--json=top.json"}, "since-last-run", {7, 208, 1672 * 1024}, {31, 1078, 6076 * 1024}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    testkit::TempDir dir;
    const auto env = example_copy(dir);
    testkit::Result r = testkit::run_binary(c.args, dir.path(), env);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const nlohmann::json doc = read_json(dir.at("top.json"));
    EXPECT_EQ(doc["board"], "THE CELLAR BBS");
    EXPECT_EQ(doc["mode"], c.mode);
    expect_document_is_the_text_reports(doc, r.out);
    std::vector<std::string> names;
    for (const nlohmann::json& report : doc["reports"]) names.push_back(report["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"GAMES", "UTILS", "COMMS", "GRAPHICS", "PROGRAM", "TEXTS", "Global"}));
    const nlohmann::json& games = doc["reports"][0]["totals"];
    const nlohmann::json& global = doc["reports"][6]["totals"];
    EXPECT_EQ((std::vector<uint64_t>{games["files"], games["downloads"], games["bytes"]}), c.games);
    EXPECT_EQ((std::vector<uint64_t>{global["files"], global["downloads"], global["bytes"]}), c.global);
    if (c.mode == "since-last-run") {
      EXPECT_EQ(doc["reports"][0]["period"]["from"], "1995-06-01");
      EXPECT_TRUE(doc["reports"][3]["period"]["from"].is_null()) << "GRAPHICS has no history yet";
    }
  }
}

// What a run leaves on the board: every file under the copy and its bytes.
std::map<std::string, std::string> board_tree(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const std::string& f : tree(root)) files[f] = testkit::read_file(root + "/" + f);
  return files;
}

// The classic outputs (the screen, standard error, the exit code, the report
// files and the rewritten history files) are the same bytes with and without
// --json=, each pair of runs on fresh copies of the board.
TEST(ExampleBoard, TheJsonDocumentChangesNoOtherOutput) {
  const std::vector<std::vector<std::string>> option_sets = {
      {},
      {"-d"},
      {"-s", "-d"},
      {"-s", "-n", "-e=TXT", "-cf"},
      {"-b", "-d", "-cs", "-7", "-f=REPORT.TXT"},
      {"-l=GAMES", "-l=TEXTS", "-100", "-e=BBS"},
      {"-n"},
  };
  for (const std::vector<std::string>& options : option_sets) {
    std::string label;
    for (const std::string& o : options) label += o + " ";
    SCOPED_TRACE(label);
    testkit::TempDir plain_dir;
    testkit::Result plain = testkit::run_binary(options, plain_dir.path(), example_copy(plain_dir));
    ASSERT_EQ(plain.exit_code, 0) << plain.err;

    testkit::TempDir json_dir;
    std::vector<std::string> args = options;
    args.push_back("--json=top.json");
    testkit::Result with = testkit::run_binary(args, json_dir.path(), example_copy(json_dir));
    EXPECT_EQ(with.exit_code, plain.exit_code);
    EXPECT_EQ(with.out, plain.out);
    EXPECT_EQ(with.err, plain.err);
    std::map<std::string, std::string> files = board_tree(json_dir.path());
    EXPECT_EQ(files.erase("top.json"), 1u);
    EXPECT_EQ(files, board_tree(plain_dir.path()));
  }
}

// A run that ends with an error publishes no document: yesterday's stays,
// and no temporary is left. One of the board's own files is never the
// document: refused with a warning when the run has read it already, and
// not replaced at the end when the run reads it only later.
TEST(ExampleBoard, AFailedRunPublishesNoJsonDocument) {
  std::vector<std::string> temporaries;
  auto left_behind = [&](const std::string& root) {
    temporaries.clear();
    for (const std::string& f : tree(root)) {
      if (f.find(".~zorvane.") != std::string::npos) temporaries.push_back(f);
    }
    return temporaries;
  };
  {
    // The last area's successor cannot be made: the fatal end comes after
    // five areas went into the document.
    testkit::TempDir dir;
    const auto env = example_copy(dir);
    testkit::make_dirs(dir.at("drive_c/files/texts/TEXTS.$$$/in the way"));
    testkit::write_file(dir.at("top.json"), "yesterday");
    testkit::Result r = testkit::run_binary({"-s", "-d", "--json=top.json"}, dir.path(), env);
    EXPECT_EQ(r.exit_code, 5) << r.err;
    EXPECT_TRUE(r.out.ends_with("Runtime error 005 at 0202:0011.\r\n")) << r.out;
    EXPECT_EQ(testkit::read_file(dir.at("top.json")), "yesterday");
    EXPECT_EQ(left_behind(dir.path()), std::vector<std::string>{});
  }
  {
    // A .DIR that the run reads after the document was begun.
    testkit::TempDir dir;
    const auto env = example_copy(dir);
    const std::string games = testkit::read_file(dir.at("drive_c/files/games/GAMES.DIR"));
    testkit::Result r = testkit::run_binary({"--json=drive_c/files/games/GAMES.DIR"}, dir.path(), env);
    EXPECT_EQ(r.exit_code, 5) << r.err;
    EXPECT_TRUE(r.out.ends_with("Runtime error 005 at 0501:0005.\r\n")) << r.out;
    EXPECT_NE(r.err.find("zorvane: error: finishing and closing the JSON document: " +
                         dir.at("drive_c/files/games/GAMES.DIR") +
                         " is one of the board's own files; it is not replaced"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(testkit::read_file(dir.at("drive_c/files/games/GAMES.DIR")), games);
    EXPECT_EQ(left_behind(dir.path()), std::vector<std::string>{});
  }
  {
    // CONFIG.BBS, read before the document is begun: the run goes on without it.
    testkit::TempDir dir;
    const auto env = example_copy(dir);
    const std::string config = testkit::read_file(dir.at("CONFIG.BBS"));
    testkit::Result plain = testkit::run_binary({"-d"}, dir.path(), env);
    testkit::Result r = testkit::run_binary({"-d", "--json=CONFIG.BBS"}, dir.path(), env);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, plain.out);
    EXPECT_EQ(r.err, "zorvane: warning: no JSON file written: CONFIG.BBS (" + dir.at("CONFIG.BBS") +
                         ") is one of the board's own files\n");
    EXPECT_EQ(testkit::read_file(dir.at("CONFIG.BBS")), config);
    EXPECT_EQ(left_behind(dir.path()), std::vector<std::string>{});
  }
  {
    // A folder that is not there: the document cannot be created.
    testkit::TempDir dir;
    const auto env = example_copy(dir);
    testkit::Result r = testkit::run_binary({"--json=missing/top.json"}, dir.path(), env);
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_EQ(r.out, "\r\nzorvane - Zorvane, Ver. 1.00\r\n\r\nRuntime error 002 at 0501:0001.\r\n");
    // The reason in the host's own words.
    EXPECT_TRUE(r.err.starts_with("zorvane: error: creating the JSON document (--json=): " +
                                  dir.at("missing/top.json") + ": ") &&
                r.err.ends_with(" (creating the new file beside it)\n"))
        << r.err;
  }
}

}  // namespace
}  // namespace zorvane
