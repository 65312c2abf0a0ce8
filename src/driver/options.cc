#include "driver/options.h"

#include <cstdint>

#include "base/report_table.h"
#include "base/run_end.h"
#include "base/text_helpers.h"
#include "driver/run_state.h"
#include "dos/console.h"
#include "dos/dos_file.h"
#include "dos/text_file.h"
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

void warn(const std::string& TEXT) { write_diagnostic(RUN.PROG_NAME, Severity::kWarning, TEXT); }

// The heading and the parameter as typed, then the usage text, then on
// standard error why the parameter was refused; no return.
[[noreturn]] void INVALID_PARAMETER(const std::string& AS_TYPED, const std::string& WHY) {
  write_screen_line("", false);
  write_screen_line(STRIP_COLOR(banner_line(RUN.PROG_NAME)), false);
  write_screen_line("", false);
  write_screen_line(text("Invalid Parameter - " + AS_TYPED), false);
  write_screen_line("", false);
  write_usage();
  write_diagnostic(RUN.PROG_NAME, Severity::kError, "invalid parameter " + AS_TYPED + ": " + WHY);
  early_end();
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

// Reads the name list file FILE_NAME; false, with the reason in *WHY, when
// it cannot be opened.
bool READ_NAME_LIST(std::string FILE_NAME, std::string* WHY) {
  if (EXTENSION(FILE_NAME).empty()) FILE_NAME = text(FILE_NAME + ".LST");
  DosFile F;
  if (F.open_read(FILE_NAME)) {
    *WHY = "cannot open the name list file " + F.failure();
    return false;
  }
  for (;;) {
    bool AT_END = false;
    if (DosError E = text_eof(F, &AT_END)) fatal(E, Site::kNameListRead, F.failure());
    if (AT_END) break;
    std::string LINE;
    if (DosError E = text_read_line(F, &LINE)) fatal(E, Site::kNameListRead, F.failure());
    ADD_NAME(LINE);
  }
  if (DosError E = F.close()) fatal(E, Site::kNameListClose, F.failure());
  return true;
}

// A flag option takes no value: characters after it are ignored, and said so.
bool FLAG(const std::string& AS_TYPED, const std::string& VALUE) {
  if (!VALUE.empty()) {
    warn(AS_TYPED + " read as " + AS_TYPED.substr(0, 2) + ": the rest (\"" + AS_TYPED.substr(2) +
         "\") is ignored; give each option on its own");
  }
  return true;
}

// Applies one parameter (upper-cased; AS_TYPED as given); false, with the
// reason in *WHY, when it is invalid.
bool APPLY(const std::string& PARAM, const std::string& AS_TYPED, Seen& SEEN, std::string* WHY) {
  std::string COMMAND = LEFT(PARAM, 2);
  std::string VALUE = PARAM.size() > 2 ? PARAM.substr(2) : std::string();
  *WHY = "no such option";
  if (COMMAND.size() != 2 || COMMAND[0] != '-') return false;
  char OPT = COMMAND[1];
  if (OPT >= '0' && OPT <= '9') {
    *WHY = "the number of entries must be 1 to " + std::to_string(K_ENTRY_MAX);
    return READ_COUNT(OPT + VALUE, &RUN.COUNT);
  }
  switch (OPT) {
    case 'B':
      RUN.BOTTOM = true;
      return FLAG(AS_TYPED, VALUE);
    case 'C':
      if (VALUE == "S") {
        RUN.COLOR_SCREEN = true;
      } else if (VALUE == "F") {
        RUN.COLOR_FILE = true;
      } else {
        *WHY = "-c is -cs (screen) or -cf (files)";
        return false;
      }
      return true;
    case 'D':
      RUN.GLOBAL = false;
      return FLAG(AS_TYPED, VALUE);
    case 'E':
      *WHY = SEEN.OUT_FILE ? "-e= and -f= cannot be used together" : "-e= needs an extension, as in -e=BBS";
      if (VALUE.empty() || VALUE[0] != '=' || SEEN.OUT_FILE) return false;
      SEEN.IND = true;
      RUN.IND_EXT = VALUE.substr(1);
      RUN.IND_FLAG = true;
      RUN.GLOBAL = false;
      return true;
    case 'F':
      *WHY = SEEN.IND ? "-e= and -f= cannot be used together" : "-f= needs a file name, as in -f=REPORT.TXT";
      if (VALUE.size() < 2 || VALUE[0] != '=' || SEEN.IND) return false;
      SEEN.OUT_FILE = true;
      RUN.OUTDEV |= K_FILE;
      RUN.OUT_FILE_NAME = VALUE.substr(1);
      return true;
    case 'I':
      *WHY = "-i= needs the directory of CONFIG.BBS, as in -i=C:/SL";
      if (VALUE.empty() || VALUE[0] != '=') return false;
      RUN.CONFIG_PATH = FIX_PATH(VALUE.substr(1));
      return true;
    case 'L':
      *WHY = "-l= needs an area name or @ and a list file, as in -l=GAMES or -l=@AREAS";
      if (VALUE.size() < 2 || VALUE[0] != '=') return false;
      if (VALUE[1] == '@') {
        if (!READ_NAME_LIST(VALUE.substr(2), WHY)) return false;
      } else {
        ADD_NAME(VALUE.substr(1));
      }
      RUN.GLOBAL = false;
      return true;
    case 'N':
      RUN.GEN_GLOBAL = false;
      return FLAG(AS_TYPED, VALUE);
    case 'P':
      RUN.OUTDEV |= K_PRINTER;
      return FLAG(AS_TYPED, VALUE);
    case 'S':
      RUN.ALL_TIME = false;
      return FLAG(AS_TYPED, VALUE);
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
    std::string WHY;
    if (!APPLY(TOUPPER(AS_TYPED), AS_TYPED, SEEN, &WHY)) INVALID_PARAMETER(AS_TYPED, WHY);
  }
}

void ADD_NAME(std::string NAME) {
  const std::string GIVEN = NAME;
  for (size_t AT = NAME.find('\\'); AT != std::string::npos; AT = NAME.find('\\')) NAME.erase(0, AT + 1);
  if (size_t AT = NAME.find(':'); AT != std::string::npos) NAME.erase(0, AT + 1);
  if (size_t AT = NAME.find('.'); AT != std::string::npos) NAME.erase(AT);
  if (NAME.empty()) return;
  NAME = LEFT(TOUPPER(NAME), 8);
  for (uint8_t I = 1; I <= RUN.NAME_COUNT; ++I) {
    if (RUN.NAME_LIST[I - 1] == NAME) return;
  }
  if (RUN.NAME_COUNT >= K_NAME_MAX) {
    warn("area name " + GIVEN + " ignored: at most " + std::to_string(K_NAME_MAX) + " names are kept");
    return;
  }
  ++RUN.NAME_COUNT;
  RUN.NAME_LIST[RUN.NAME_COUNT - 1] = NAME;
}

void SHOW_HELP() {
  write_usage();
  early_end();
}

void write_usage() {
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
}

}  // namespace zorvane
