#include "driver/options.h"

#include <cstdint>

#include "base/report_table.h"
#include "base/run_end.h"
#include "base/text_helpers.h"
#include "driver/run_state.h"
#include "platform/dos_file.h"
#include "platform/text_file.h"
#include "report/output.h"
#include "report/report_layout.h"

namespace zorvane {
namespace {

// Which of -e and -f has been given: the two together are refused, naming
// the one that comes second.
struct Seen {
  bool IND = false;
  bool OUT_FILE = false;
};

// The heading and the parameter as typed, then the usage text; no return.
[[noreturn]] void INVALID_PARAMETER(const std::string& AS_TYPED) {
  write_screen_line("", false);
  write_screen_line(STRIP_COLOR(banner_line(RUN.PROG_NAME)), false);
  write_screen_line("", false);
  write_screen_line(text("Invalid Parameter - " + AS_TYPED), false);
  write_screen_line("", false);
  SHOW_HELP();
}

// "-nnn": digits only, at most a signed 32-bit number, 1 to K_ENTRY_MAX.
bool READ_COUNT(const std::string& DIGITS, uint8_t* COUNT) {
  int64_t N = 0;
  for (char C : DIGITS) {
    if (C < '0' || C > '9') return false;
    N = N * 10 + (C - '0');
    if (N > INT32_MAX) return false;
  }
  if (N < 1 || N > K_ENTRY_MAX) return false;
  *COUNT = static_cast<uint8_t>(N);
  return true;
}

// Reads the name list file FILE_NAME; false when it cannot be opened.
bool READ_NAME_LIST(std::string FILE_NAME) {
  if (EXTENSION(FILE_NAME).empty()) FILE_NAME = text(FILE_NAME + ".LST");
  DosFile F;
  if (F.open_read(FILE_NAME)) return false;
  for (;;) {
    bool AT_END = false;
    if (DosError E = text_eof(F, &AT_END)) fatal(E, Site::kNameListRead);
    if (AT_END) break;
    std::string LINE;
    if (DosError E = text_read_line(F, &LINE)) fatal(E, Site::kNameListRead);
    if (RUN.NAME_COUNT < K_NAME_MAX) ADD_NAME(LINE);
  }
  if (DosError E = F.close()) fatal(E, Site::kNameListClose);
  return true;
}

// Applies one parameter; false when it is invalid.
bool APPLY(const std::string& PARAM, Seen& SEEN) {
  std::string COMMAND = LEFT(PARAM, 2);
  std::string VALUE = PARAM.size() > 2 ? PARAM.substr(2) : std::string();
  if (COMMAND.size() != 2 || COMMAND[0] != '-') return false;
  char OPT = COMMAND[1];
  if (OPT >= '0' && OPT <= '9') return READ_COUNT(OPT + VALUE, &RUN.COUNT);
  switch (OPT) {
    case 'B':
      RUN.BOTTOM = true;
      return true;
    case 'C':
      if (VALUE == "S") {
        RUN.COLOR_SCREEN = true;
      } else if (VALUE == "F") {
        RUN.COLOR_FILE = true;
      } else {
        return false;
      }
      return true;
    case 'D':
      RUN.GLOBAL = false;
      return true;
    case 'E':
      if (VALUE.empty() || VALUE[0] != '=' || SEEN.OUT_FILE) return false;
      SEEN.IND = true;
      RUN.IND_EXT = VALUE.substr(1);
      RUN.IND_FLAG = true;
      RUN.GLOBAL = false;
      return true;
    case 'F':
      if (VALUE.size() < 2 || VALUE[0] != '=' || SEEN.IND) return false;
      SEEN.OUT_FILE = true;
      RUN.OUTDEV |= K_FILE;
      RUN.OUT_FILE_NAME = VALUE.substr(1);
      return true;
    case 'I':
      if (VALUE.empty() || VALUE[0] != '=') return false;
      RUN.CONFIG_PATH = FIX_PATH(VALUE.substr(1));
      return true;
    case 'L':
      if (VALUE.size() < 2 || VALUE[0] != '=') return false;
      if (VALUE[1] == '@') {
        if (!READ_NAME_LIST(VALUE.substr(2))) return false;
      } else {
        ADD_NAME(VALUE.substr(1));
      }
      RUN.GLOBAL = false;
      return true;
    case 'N':
      RUN.GEN_GLOBAL = false;
      return true;
    case 'P':
      RUN.OUTDEV |= K_PRINTER;
      return true;
    case 'S':
      RUN.ALL_TIME = false;
      return true;
    default:
      return false;
  }
}

// An option column 27 characters wide, then the description.
std::string USAGE_ROW(const std::string& OPTION, const std::string& WHAT) {
  std::string ROW = OPTION;
  ROW.resize(27, ' ');
  return ROW + WHAT;
}

}  // namespace

void PARSE_COMMAND_LINE(const std::vector<std::string>& PARAMS) {
  Seen SEEN;
  for (const std::string& TYPED : PARAMS) {
    std::string AS_TYPED = text(TYPED);
    if (!APPLY(TOUPPER(AS_TYPED), SEEN)) INVALID_PARAMETER(AS_TYPED);
  }
}

void ADD_NAME(std::string NAME) {
  if (RUN.NAME_COUNT >= K_NAME_MAX) return;
  for (size_t AT = NAME.find('\\'); AT != std::string::npos; AT = NAME.find('\\')) NAME.erase(0, AT + 1);
  if (size_t AT = NAME.find(':'); AT != std::string::npos) NAME.erase(0, AT + 1);
  if (size_t AT = NAME.find('.'); AT != std::string::npos) NAME.erase(AT);
  if (NAME.empty()) return;
  NAME = LEFT(TOUPPER(NAME), 8);
  for (uint8_t I = 1; I <= RUN.NAME_COUNT; ++I) {
    if (RUN.NAME_LIST[I - 1] == NAME) return;
  }
  ++RUN.NAME_COUNT;
  RUN.NAME_LIST[RUN.NAME_COUNT - 1] = NAME;
}

void SHOW_HELP() {
  const std::string& P = RUN.PROG_NAME;
  const std::string LINES[] = {
      text("Usage: " + P + " [-nnn] [-b] [-cf] [-cs] [-d] [-e=ccc] [-f=path\\filename.ext]"),
      text(std::string(P.size() + 7, ' ') + " [-i=path] [-l=name] [-l=@filename.ext] [-n] [-p] [-s]"),
      "",
      text(P + " reads Searchlight .DIR files to determine the most often downloaded"),
      "files and reports them.  It works with versions 1.74 and later.  The default",
      "is to report the top ten downloads for all files to the screen.  The",
      "program's actions can be modified as follows:",
      "",
      USAGE_ROW("[-nnn]", "Indicates the number of entries to report (max. " +
                              std::to_string(K_ENTRY_MAX) + ")"),
      USAGE_ROW("[-b]", "Include .DIR description at bottom of report"),
      USAGE_ROW("[-cf]", "Include color codes to file"),
      USAGE_ROW("[-cs]", "Include color codes to screen"),
      USAGE_ROW("[-d]", "Generates a report for each .DIR file"),
      USAGE_ROW("[-e=ccc]", "Create a separate report (dirname.ccc) for each .DIR"),
      USAGE_ROW("[-f=path\\filename.ext]", "Routes the report to a file"),
      USAGE_ROW("[-i=path]", "Indicates the path of CONFIG.BBS file"),
      USAGE_ROW("[-l=name]", "Only run on this directory name"),
      USAGE_ROW("[-l=@filename.ext]", "Only run on those directories listed, (max. " +
                                          std::to_string(K_NAME_MAX) + ")"),
      USAGE_ROW("[-n]", "Do not generate a global report"),
      USAGE_ROW("[-p]", "Routes the report to the printer"),
      USAGE_ROW("[-s]", "Reports the most download since last report"),
  };
  for (const std::string& LINE : LINES) write_screen_line(LINE, false);
  early_end();
}

}  // namespace zorvane
