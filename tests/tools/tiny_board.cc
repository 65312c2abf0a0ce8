// Writes a tiny board into a directory, for the tests that run an installed
// or printing zorvane from a shell script: CONFIG.BBS (board "TINY BOARD",
// every system path empty, so the directory itself is searched), FILE1.DEF
// with one area, UPLOADS, whose directory is that same directory, and
// UPLOADS.DIR with two downloaded files and one never downloaded.
//
// Run from the directory: zorvane ranks ALPHA.ZIP (42) above BETA.ARC (7).
#include <cstdio>
#include <string>

#include "tests/support/board.h"
#include "tests/support/testkit.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  using namespace zorvane::testkit;
  std::string dir = argv[1];
  ConfigSpec config;
  config.sysname = "TINY BOARD";
  write_file(dir + "/CONFIG.BBS", config_bytes(config));
  write_file(dir + "/FILE1.DEF", "UPLOADS;New uploads;\r\n");
  FileSpec alpha{"ALPHA.ZIP", "First tiny file", 42, 2, 90, 10, 1};
  FileSpec beta{"BETA.ARC", "Second tiny file", 7, 1000, 90, 9, 15};
  FileSpec gamma{"GAMMA.ZIP", "Never downloaded", 0, 16, 90, 11, 2};
  write_file(dir + "/UPLOADS.DIR", dir_bytes({alpha, beta, gamma}));
  return 0;
}
