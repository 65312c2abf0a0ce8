// Writes the example board that scripts/run-example.sh runs on:
//
//   OUT/CONFIG.BBS                  the board's configuration (drive C: paths)
//   OUT/drive_c/SL/FILE1.DEF        three areas
//   OUT/drive_c/SL/DATA/file2.def   three more, one of them listed again
//   OUT/drive_c/files/<area>/...    each area's .DIR, most with a .DLS history
//
// Run from OUT with ZORVANE_DRIVE_C=OUT/drive_c. The host names are partly
// lower case (files, file2.def, utils.dir) while the board writes them in
// capitals, to show that names are found ignoring case.
//
//   make_example_board [OUT]        (default: example)
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/board.h"
#include "tests/support/testkit.h"

namespace {

using zorvane::testkit::ConfigSpec;
using zorvane::testkit::FileSpec;
using zorvane::testkit::SaveSpec;

struct Area {
  std::string dir;        // under drive_c, as the host names it
  std::string dir_file;   // host name of the .DIR file
  std::string dls_file;   // host name of the .DLS file; empty: no history yet
  std::vector<FileSpec> files;
  // Counters as the previous history-mode run saved them (0: not saved).
  std::vector<uint32_t> saved;
};

FileSpec f(const char* name, const char* desc, uint32_t times, uint16_t kbytes, int year, int month,
           int day) {
  FileSpec s;
  s.name = name;
  s.desc = desc;
  s.times = times;
  s.len = static_cast<uint16_t>(kbytes * 8);  // units of 128 bytes
  s.year = static_cast<uint8_t>(year);
  s.month = static_cast<uint8_t>(month);
  s.day = static_cast<uint8_t>(day);
  return s;
}

std::vector<Area> areas() {
  std::vector<Area> a;

  Area games{"files/games", "GAMES.DIR", "GAMES.DLS", {}, {}};
  games.files = {
      f("TETRIX12.ZIP", "Falling blocks puzzle, VGA, high scores", 412, 188, 93, 4, 17),
      f("SPCWAR30.ZIP", "Space War 3.0 - two player dogfight", 275, 310, 93, 9, 2),
      f("CHESS40.ZIP", "Chess master with 12 levels of play", 198, 245, 94, 1, 22),
      f("DUNGEON2.ZIP", "Text adventure: the lost dungeon", 131, 96, 93, 6, 30),
      f("MINEHUNT.ZIP", "Minesweeper clone for EGA/VGA", 96, 54, 94, 3, 11),
      f("GOLFPRO.ZIP", "18 holes of shareware golf", 57, 702, 94, 8, 5),
      f("SOLITR21.ZIP", "Klondike and Spider solitaire", 0, 77, 95, 2, 14),
  };
  games.saved = {380, 260, 150, 131, 0, 40, 0};
  a.push_back(games);

  Area utils{"files/Utils", "utils.dir", "utils.dls", {}, {}};
  utils.files = {
      f("ZIPPER25.EXE", "Fast archiver, self-extracting", 530, 201, 93, 2, 8),
      f("DSKCACHE.ZIP", "Disk cache TSR for 286 and up", 144, 38, 93, 11, 19),
      f("VSCAN112.ZIP", "Virus scanner, signatures Mar 95", 367, 412, 95, 3, 1),
      f("QEDIT30.ZIP", "Quick programmer's text editor", 221, 167, 94, 5, 27),
      f("UNDEL2.ZIP", "Undelete for FAT drives", 63, 29, 93, 7, 7),
      f("MEMINFO.ZIP", "Shows conventional, XMS and EMS memory", 88, 21, 94, 10, 3),
  };
  utils.saved = {498, 144, 290, 200, 60, 70};
  a.push_back(utils);

  Area comms{"files/COMMS", "COMMS.DIR", "COMMS.DLS", {}, {}};
  comms.files = {
      f("TERMNL42.ZIP", "Terminal with ZMODEM and scripts", 302, 388, 94, 2, 2),
      f("FOSSIL5.ZIP", "FOSSIL driver for door programs", 176, 45, 93, 5, 14),
      f("OFFLINE2.ZIP", "Offline mail reader, QWK packets", 245, 276, 94, 9, 9),
      f("MODEMINI.TXT", "Init strings for 40 modems", 93, 18, 93, 12, 24),
      f("NODELIST.ARJ", "Network nodelist, week 23", 41, 520, 95, 6, 9),
  };
  comms.saved = {290, 170, 201, 93, 0};
  a.push_back(comms);

  // No history file yet: a first history-mode run counts the full counters.
  Area graphics{"files/gif", "GRAPHICS.DIR", "", {}, {}};
  graphics.files = {
      f("VIEWGIF3.ZIP", "GIF and PCX viewer for SVGA", 187, 133, 94, 7, 19),
      f("SUNSET.GIF", "640x480 sunset over the lake", 64, 211, 93, 8, 28),
      f("FRACTL20.ZIP", "Fractal explorer, 256 colours", 122, 244, 94, 12, 1),
      f("PAINTPRO.ZIP", "Paint program with mouse support", 79, 356, 95, 1, 30),
  };
  a.push_back(graphics);

  Area program{"files/prog", "program.dir", "PROGRAM.DLS", {}, {}};
  program.files = {
      f("TPLIB70.ZIP", "Pascal library: windows, menus, ISAM", 156, 298, 94, 3, 3),
      f("ASMTUT.ZIP", "Assembly language tutorial, 12 parts", 203, 120, 93, 10, 10),
      f("CSRC101.ZIP", "C source snippets collection", 134, 415, 94, 6, 6),
      f("BASCOMP.ZIP", "BASIC compiler, makes small EXE files", 48, 187, 95, 4, 21),
      f("MAKEUTIL.ZIP", "Make utility with dependency scan", 33, 52, 93, 3, 18),
  };
  program.saved = {150, 180, 100, 0, 33};
  a.push_back(program);

  Area texts{"files/texts", "TEXTS.DIR", "texts.dls", {}, {}};
  texts.files = {
      f("BBSLIST.TXT", "Local BBS list, area codes 212 to 718", 341, 36, 95, 5, 1),
      f("MODEMFAQ.ZIP", "Frequently asked modem questions", 118, 44, 94, 4, 4),
      f("RECIPES.ZIP", "500 recipes in plain text", 72, 181, 93, 11, 25),
      f("HISTORY.TXT", "History of this board since 1989", 25, 12, 93, 1, 15),
  };
  texts.saved = {300, 118, 60, 25};
  a.push_back(texts);
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: %s [OUT]\n", argv[0]);
    return 2;
  }
  using namespace zorvane::testkit;
  const std::string out = argc == 2 ? argv[1] : "example";
  const std::string c = out + "/drive_c/";

  ConfigSpec config;
  config.sysname = "THE CELLAR BBS";
  config.progpath = "C:\\SL\\";
  config.textpath = "c:\\sl";          // the same directory again: searched once
  config.datapath = "C:\\SL\\DATA\\";
  config.incpath = "C:\\SL\\DATA";     // likewise
  config.mailpath = "C:\\SL\\MAIL\\";  // no such directory: passed over
  config.chatpath = "C:\\SL\\";
  config.alt_prog_path = "C:\\SL\\DATA\\";
  config.version = 177;
  write_file(out + "/CONFIG.BBS", config_bytes(config));

  // Area lines: name;description;directory, or with fields in between that
  // are not read. Lines without ";" are comments.
  write_file(c + "SL/FILE1.DEF", crlf_lines({
                                     "Area list 1: games, utilities, communications",
                                     "GAMES;Games and Diversions;C:\\FILES\\GAMES\\",
                                     "UTILS;10;Disk and System Utilities;C:\\FILES\\UTILS",
                                     "COMMS;10;20;Modems and Communications;C:\\FILES\\COMMS\\",
                                 }));
  write_file(c + "SL/DATA/file2.def", crlf_lines({
                                          "Area list 2",
                                          "",
                                          "GRAPHICS;Graphics and Images;C:\\FILES\\GIF\\",
                                          "PROGRAM;Programming;C:\\FILES\\PROG\\",
                                          "TEXTS;Text Files and Lists;c:\\files\\texts\\",
                                          "GAMES;Games, listed again (scanned once);C:\\FILES\\GAMES",
                                      }));

  for (const Area& area : areas()) {
    const std::string dir = c + area.dir + "/";
    write_file(dir + area.dir_file, dir_bytes(area.files));
    if (area.dls_file.empty()) continue;
    std::vector<SaveSpec> saved;
    for (size_t i = 0; i < area.files.size(); ++i) {
      if (area.saved[i] != 0) saved.push_back(SaveSpec{area.files[i].name, area.saved[i]});
    }
    write_file(dir + area.dls_file, dls_bytes(saved));
    set_mtime(dir + area.dls_file, 1995, 6, 1);
  }
  return 0;
}
