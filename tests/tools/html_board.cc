// Writes a board into a directory for the web page's browser test
// (tests/html_browser_test.py): texts that must stay text on the page
// (markup, quotes, ampersands), CP437 and control bytes, colour codes,
// a description of 40 characters without a blank, the largest count a
// .DIR holds beside a count of 1, an area with no download and one with 30
// ranked files. CONFIG.BBS has every system path empty, so the directory
// itself is searched, and every area's directory is that same directory.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/board.h"
#include "tests/support/testkit.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  using namespace zorvane::testkit;
  const std::string dir = argv[1];
  ConfigSpec config;
  config.sysname = "CAF\x82 <b>&\"'</b> BOARD";
  write_file(dir + "/CONFIG.BBS", config_bytes(config));
  write_file(dir + "/FILE1.DEF", crlf_lines({
                                     "GAMES;Games \x82 diversions \\YEin colour;",
                                     "HOSTILE;<script>alert(1)</script>;",
                                     "A<B>&C;\"><img src=x onerror=alert(1)>;",
                                     "EMPTY;Nothing downloaded here;",
                                     "MANY;Thirty files;",
                                 }));
  write_file(
      dir + "/GAMES.DIR",
      dir_bytes({
          {.name = "DOOM.ZIP", .desc = "Doom \x82\xB0\xE1 \\LCshareware", .times = 0xFFFFFF, .len = 65535},
          {.name = "CTRL.TXT", .desc = "bell\x07 esc\x1B del\x7F soh\x01 end", .times = 1, .len = 1},
          {.name = "LONGDESC.ZIP", .desc = "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMN", .times = 300},
          {.name = "<i>&'\".ZIP", .desc = "a name of markup", .times = 77, .month = 12, .day = 31},
      }));
  write_file(dir + "/HOSTILE.DIR",
             dir_bytes({
                 {.name = "SCRIPT.ZIP", .desc = "<script>alert(1)</script>", .times = 5},
                 {.name = "IMG.ZIP", .desc = "\"><img src=x onerror=alert(1)>", .times = 4},
                 {.name = "SVG.ZIP", .desc = "<svg onload=alert(1)><a href=x>y</a>", .times = 3},
                 {.name = "ENT.ZIP", .desc = "&lt;b&gt; &amp; &#60;", .times = 2},
             }));
  write_file(dir + "/A<B>&C.DIR",
             dir_bytes({{.name = "CELL.ZIP", .desc = "</td></tr></table><b>x", .times = 2}}));
  write_file(dir + "/EMPTY.DIR", dir_bytes({{.name = "NONE.ZIP", .desc = "never fetched", .times = 0}}));
  std::vector<FileSpec> many;
  for (int i = 1; i <= 30; ++i) {
    const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
    many.push_back({.name = "FILE" + n + ".ZIP",
                    .desc = "File number " + n,
                    .times = static_cast<uint32_t>((i * 7919) % 1000 + i),
                    .len = static_cast<uint16_t>(i * 97),
                    .year = static_cast<uint8_t>(80 + i % 20),
                    .month = static_cast<uint8_t>(i % 12 + 1),
                    .day = static_cast<uint8_t>(i % 28 + 1)});
  }
  write_file(dir + "/MANY.DIR", dir_bytes(many));
  return 0;
}
