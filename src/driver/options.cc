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
  bool ind = false;
  bool out_file = false;
};

void warn(const std::string& text) { write_diagnostic(g_run.prog_name, Severity::kWarning, text); }

// The heading and the parameter as typed, then the usage text, then on
// standard error why the parameter was refused; no return.
[[noreturn]] void invalid_parameter(const std::string& as_typed, const std::string& why) {
  write_screen_line("", false);
  write_screen_line(strip_color(banner_line(g_run.prog_name)), false);
  write_screen_line("", false);
  write_screen_line(cut_to_255("Invalid Parameter - " + as_typed), false);
  write_screen_line("", false);
  write_usage();
  write_diagnostic(g_run.prog_name, Severity::kError, "invalid parameter " + as_typed + ": " + why);
  early_end();
}

// "-nnn": digits only, at most a signed 32-bit number, 1 to K_ENTRY_MAX.
bool read_count(const std::string& digits, uint8_t* count) {
  int64_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
    if (n > INT32_MAX) return false;
  }
  if (n < 1 || n > kEntryMax) return false;
  *count = static_cast<uint8_t>(n);
  return true;
}

// Reads the name list file file_name; false, with the reason in *WHY, when
// it cannot be opened.
bool read_name_list(std::string file_name, std::string* why) {
  if (extension(file_name).empty()) file_name = cut_to_255(file_name + ".LST");
  DosFile f;
  if (f.open_read(file_name)) {
    *why = "cannot open the name list file " + f.failure();
    return false;
  }
  for (;;) {
    bool at_end = false;
    if (DosError e = text_eof(f, &at_end)) fatal(e, Site::kNameListRead, f.failure());
    if (at_end) break;
    std::string line;
    if (DosError e = text_read_line(f, &line)) fatal(e, Site::kNameListRead, f.failure());
    add_name(line);
  }
  if (DosError e = f.close()) fatal(e, Site::kNameListClose, f.failure());
  return true;
}

// A flag option takes no value: characters after it are ignored, and said so.
bool flag(const std::string& as_typed, const std::string& value) {
  if (!value.empty()) {
    warn(as_typed + " read as " + as_typed.substr(0, 2) + ": the rest (\"" + as_typed.substr(2) +
         "\") is ignored; give each option on its own");
  }
  return true;
}

// Applies one parameter (upper-cased; as_typed as given); false, with the
// reason in *WHY, when it is invalid.
bool apply(const std::string& param, const std::string& as_typed, Seen& seen, std::string* why) {
  std::string command = left(param, 2);
  std::string value = param.size() > 2 ? param.substr(2) : std::string();
  *why = "no such option";
  if (command.size() != 2 || command[0] != '-') return false;
  char opt = command[1];
  if (opt >= '0' && opt <= '9') {
    *why = "the number of entries must be 1 to " + std::to_string(kEntryMax);
    return read_count(opt + value, &g_run.count);
  }
  switch (opt) {
    case 'B':
      g_run.bottom = true;
      return flag(as_typed, value);
    case 'C':
      if (value == "S") {
        g_run.color_screen = true;
      } else if (value == "F") {
        g_run.color_file = true;
      } else {
        *why = "-c is -cs (screen) or -cf (files)";
        return false;
      }
      return true;
    case 'D':
      g_run.global_only = false;
      return flag(as_typed, value);
    case 'E':
      *why = seen.out_file ? "-e= and -f= cannot be used together" : "-e= needs an extension, as in -e=BBS";
      if (value.empty() || value[0] != '=' || seen.out_file) return false;
      seen.ind = true;
      g_run.ind_ext = value.substr(1);
      g_run.ind_flag = true;
      g_run.global_only = false;
      return true;
    case 'F':
      *why = seen.ind ? "-e= and -f= cannot be used together" : "-f= needs a file name, as in -f=REPORT.TXT";
      if (value.size() < 2 || value[0] != '=' || seen.ind) return false;
      seen.out_file = true;
      g_run.outdev |= kFile;
      g_run.out_file_name = value.substr(1);
      return true;
    case 'I':
      *why = "-i= needs the directory of CONFIG.BBS, as in -i=C:/SL";
      if (value.empty() || value[0] != '=') return false;
      g_run.config_path = fix_path(value.substr(1));
      return true;
    case 'L':
      *why = "-l= needs an area name or @ and a list file, as in -l=GAMES or -l=@AREAS";
      if (value.size() < 2 || value[0] != '=') return false;
      if (value[1] == '@') {
        if (!read_name_list(value.substr(2), why)) return false;
      } else {
        add_name(value.substr(1));
      }
      g_run.global_only = false;
      return true;
    case 'N':
      g_run.gen_global = false;
      return flag(as_typed, value);
    case 'P':
      g_run.outdev |= kPrinter;
      return flag(as_typed, value);
    case 'S':
      g_run.all_time = false;
      return flag(as_typed, value);
    default:
      return false;
  }
}

// An option column 27 characters wide, then the description.
std::string usage_row(const std::string& option, const std::string& what) {
  std::string row = option;
  row.resize(27, ' ');
  return row + what;
}

}  // namespace

void parse_command_line(const std::vector<std::string>& params) {
  Seen seen;
  for (const std::string& typed : params) {
    std::string as_typed = cut_to_255(typed);
    std::string why;
    if (!apply(to_upper(as_typed), as_typed, seen, &why)) invalid_parameter(as_typed, why);
  }
}

void add_name(std::string name) {
  const std::string given = name;
  for (size_t at = name.find('\\'); at != std::string::npos; at = name.find('\\')) name.erase(0, at + 1);
  if (size_t at = name.find(':'); at != std::string::npos) name.erase(0, at + 1);
  if (size_t at = name.find('.'); at != std::string::npos) name.erase(at);
  if (name.empty()) return;
  name = left(to_upper(name), 8);
  for (uint8_t i = 1; i <= g_run.name_count; ++i) {
    if (g_run.name_list[i - 1] == name) return;
  }
  if (g_run.name_count >= kNameMax) {
    warn("area name " + given + " ignored: at most " + std::to_string(kNameMax) + " names are kept");
    return;
  }
  ++g_run.name_count;
  g_run.name_list[g_run.name_count - 1] = name;
}

void show_help() {
  write_usage();
  early_end();
}

void write_usage() {
  const std::string& p = g_run.prog_name;
  const std::string lines[] = {
      cut_to_255("Usage: " + p + " [-nnn] [-b] [-cf] [-cs] [-d] [-e=ccc] [-f=path\\filename.ext]"),
      cut_to_255(std::string(p.size() + 7, ' ') + " [-i=path] [-l=name] [-l=@filename.ext] [-n] [-p] [-s]"),
      "",
      cut_to_255(p + " reads Searchlight .DIR files to determine the most often downloaded"),
      "files and reports them.  It works with versions 1.74 and later.  The default",
      "is to report the top ten downloads for all files to the screen.  The",
      "program's actions can be modified as follows:",
      "",
      usage_row("[-nnn]", "Indicates the number of entries to report (max. " +
                              std::to_string(kEntryMax) + ")"),
      usage_row("[-b]", "Include .DIR description at bottom of report"),
      usage_row("[-cf]", "Include color codes to file"),
      usage_row("[-cs]", "Include color codes to screen"),
      usage_row("[-d]", "Generates a report for each .DIR file"),
      usage_row("[-e=ccc]", "Create a separate report (dirname.ccc) for each .DIR"),
      usage_row("[-f=path\\filename.ext]", "Routes the report to a file"),
      usage_row("[-i=path]", "Indicates the path of CONFIG.BBS file"),
      usage_row("[-l=name]", "Only run on this directory name"),
      usage_row("[-l=@filename.ext]", "Only run on those directories listed, (max. " +
                                          std::to_string(kNameMax) + ")"),
      usage_row("[-n]", "Do not generate a global report"),
      usage_row("[-p]", "Routes the report to the printer"),
      usage_row("[-s]", "Reports the most download since last report"),
  };
  for (const std::string& line : lines) write_screen_line(line, false);
}

}  // namespace zorvane
