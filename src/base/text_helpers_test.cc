/*
 * Checks the text helpers against fixed inputs and results, with no files or shared state. One
 * table drives the four string functions by name, and two lists of names probe the device test
 * from both sides.
 */
#include "base/text_helpers.h"

#include <gtest/gtest.h>

namespace zorvane {
namespace {

TEST(TextHelpers, Table) {
  struct Case {
    const char* fn;
    std::string arg;
    std::string want;
  };
  // The boundary rows matter most: byte E4 and "{", the character right after "z", must pass
  // through to_upper unchanged, and a path of 255 characters must come back without a backslash.
  const Case cases[] = {
      {"TOUPPER", "uploads.dir", "UPLOADS.DIR"},
      {"TOUPPER", "", ""},
      {"TOUPPER", "a\xe4z{", "A\xe4Z{"},
      {"LEFT", "-L=NAME", "-L"},
      {"LEFT", "-", "-"},
      {"LEFT", "", ""},
      {"FIX_PATH", "C:\\SL", "C:\\SL\\"},
      {"FIX_PATH", "C:\\SL\\", "C:\\SL\\"},
      {"FIX_PATH", "C:", "C:\\"},
      {"FIX_PATH", "", ""},
      {"FIX_PATH", std::string(255, 'x'), std::string(255, 'x')},
      {"EXTENSION", "AREAS.LST", ".LST"},
      {"EXTENSION", "AREAS", ""},
      {"EXTENSION", "A.B.C", ".C"},
      {"EXTENSION", "AREAS.", "."},
      {"EXTENSION", ".LST", ".LST"},
      {"EXTENSION", "C:\\LISTS.OLD\\AREAS", ""},
      {"EXTENSION", "C:AREAS", ""},
      {"EXTENSION", "C:\\LISTS\\AREAS.TXT", ".TXT"},
      {"EXTENSION", "", ""},
  };
  for (const Case& c : cases) {
    std::string fn = c.fn;
    // LEFT rows are all cut to 2 characters. A name that matches none of the first three runs
    // extension, so a misspelt one tests the wrong function.
    std::string got = fn == "TOUPPER" ? to_upper(c.arg)
                      : fn == "LEFT"  ? left(c.arg, 2)
                      : fn == "FIX_PATH" ? fix_path(c.arg)
                                         : extension(c.arg);
    EXPECT_EQ(got, c.want) << fn << "(" << c.arg << ")";
  }
  // A count of 0 does not fit the table, whose LEFT rows use 2.
  EXPECT_EQ(left("ABC", 0), "");
}

TEST(TextHelpers, DosDeviceNamesInAnyCaseWithOrWithoutAnExtension) {
  for (const char* name : {"CON", "con", "NUL", "Nul", "AUX", "PRN", "COM1", "com5", "COM9", "LPT1", "lpt9",
                           "CON.DIR", "nul.txt", "AUX.X.DIR", "PRN.", "CON .DIR", "COM1 "}) {
    EXPECT_TRUE(is_dos_device_name(name)) << name;
  }
  // Near misses: "COM10" is one character too long, "COM0" is below the digit range, ".CON" has an
  // empty base, and "CO N" keeps its space because only trailing ones are dropped.
  for (const char* name : {"", "CONS", "ACON", "NULL", "COM", "COM0", "COM10", "LPT", "LPT0", "LPTX", "COMA",
                           "GAMES.DIR", ".CON", "CO N", "XCON.DIR", "CONFIG.BBS"}) {
    EXPECT_FALSE(is_dos_device_name(name)) << name;
  }
}

}  // namespace
}  // namespace zorvane
