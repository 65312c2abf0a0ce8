#include "driver/options.h"

#include <cstdint>

#include "base/ranking_table.h"
#include "base/run_end.h"
#include "base/text_helpers.h"
#include "dos/console.h"
#include "dos/dos_file.h"
#include "dos/text_file.h"
#include "report/output.h"
#include "report/report_layout.h"
#include "stats/scan_settings.h"

namespace zorvane {
namespace {

// The parse of one command line: the options so far, and which of -e and
// -f has been given (the two together are refused, naming the one that
// comes second).
struct Parse {
  Options& o;
  const std::string& prog;
  bool seen_ind = false;
  bool seen_out_file = false;
  std::string out_file_typed;  // -f= as typed, to tell it from --json= and --html=
  void warn(const std::string& text) const { write_diagnostic(prog, Severity::kWarning, text); }
};

// The heading and the parameter as typed, then the usage text, then on
// standard error why the parameter was refused; no return.
[[noreturn]] void invalid_parameter(const Parse& p, const std::string& as_typed, const std::string& why) {
  write_screen_line("", false);
  write_screen_line(strip_color(banner_line(p.prog)), false);
  write_screen_line("", false);
  write_screen_line(cut_to_255("Invalid Parameter - " + as_typed), false);
  write_screen_line("", false);
  write_usage(p.prog);
  write_diagnostic(p.prog, Severity::kError, "invalid parameter " + as_typed + ": " + why);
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

// An area name as -l= takes it: its last path component up to any ".",
// upper-cased and cut to 8 characters ("" when nothing is left).
std::string area_key(std::string name) {
  for (size_t at = name.find('\\'); at != std::string::npos; at = name.find('\\')) name.erase(0, at + 1);
  if (size_t at = name.find(':'); at != std::string::npos) name.erase(0, at + 1);
  if (size_t at = name.find('.'); at != std::string::npos) name.erase(at);
  return left(to_upper(name), 8);
}

// Adds one -l= name: its last path component up to any ".", upper-cased
// and cut to 8 characters, once, while there is room.
void add_name(Parse& p, std::string name) {
  const std::string given = name;
  name = area_key(name);
  if (name.empty()) return;
  std::vector<std::string>& names = p.o.names;
  for (const std::string& n : names) {
    if (n == name) return;
  }
  if (names.size() >= kNameMax) {
    p.warn("area name " + given + " ignored: at most " + std::to_string(kNameMax) + " names are kept");
    return;
  }
  names.push_back(name);
}

// Reads the name list file file_name; false, with the reason in *WHY, when
// it cannot be opened.
bool read_name_list(Parse& p, std::string file_name, std::string* why) {
  if (extension(file_name).empty()) file_name = cut_to_255(file_name + ".LST");
  DosFile f;
  if (f.open_read(file_name)) {
    *why = "cannot open the name list file " + f.failure();
    return false;
  }
  p.o.list_files.push_back(f.identity());
  for_each_line(f, Site::kNameListRead, [&](const std::string& line) { add_name(p, line); });
  if (DosError e = f.close()) fatal(e, Site::kNameListClose, f.failure());
  return true;
}

// A flag option takes no value: characters after it are ignored, and said so.
void warn_flag_value(const Parse& p, const std::string& as_typed, const std::string& value) {
  if (!value.empty()) {
    p.warn(as_typed + " read as " + as_typed.substr(0, 2) + ": the rest (\"" + as_typed.substr(2) +
         "\") is ignored; give each option on its own");
  }
}

// What the diagnostic of a refused long option adds.
constexpr const char* kLongOptions =
    "the long options are --help, --version, --json=FILE, --html=FILE, --ansi=EXT, --directory=DIR, "
    "--exclude=PATTERN, --exclude=AREA:NAME, --exclude=@FILE, --min-downloads=N and --totals";

// One --exclude= pattern: AREA:NAME leaves out an area, anything else is a
// file name pattern; false, with *why, for one that names nothing.
bool add_exclusion(Options& o, const std::string& pattern, std::string* why) {
  const std::string upper = to_upper(pattern);
  if (upper.starts_with("AREA:")) {
    const std::string name = area_key(pattern.substr(5));
    if (name.empty()) {
      *why = "--exclude=AREA: needs an area name, as in --exclude=AREA:GAMES";
      return false;
    }
    o.exclude_areas.push_back(name);
    return true;
  }
  if (upper.empty()) {
    *why = "--exclude= needs a file name pattern, AREA:NAME or @FILE";
    return false;
  }
  o.exclude_files.push_back(upper);
  return true;
}

// --exclude=@FILE: a DOS name read as -l=@ reads its list, one pattern a
// line; ";" starts a comment, an empty line is passed over.
bool read_exclusions(Options& o, std::string file_name, std::string* why) {
  if (extension(file_name).empty()) file_name = cut_to_255(file_name + ".LST");
  DosFile f;
  if (f.open_read(file_name)) {
    *why = "cannot open the exclusion list file " + f.failure();
    return false;
  }
  o.list_files.push_back(f.identity());
  bool ok = true;
  for_each_line(f, Site::kNameListRead, [&](const std::string& line) {
    std::string pattern = line.substr(0, line.find(';'));
    while (!pattern.empty() && (pattern.back() == ' ' || pattern.back() == '\t')) pattern.pop_back();
    while (!pattern.empty() && (pattern.front() == ' ' || pattern.front() == '\t')) pattern.erase(0, 1);
    if (!pattern.empty() && ok) ok = add_exclusion(o, pattern, why);
  });
  if (DosError e = f.close()) fatal(e, Site::kNameListClose, f.failure());
  if (!ok) *why = file_name + ": " + *why;
  return ok;
}

// --min-downloads=N: 1 to 16,777,215, digits only.
bool read_min_downloads(const std::string& value, uint32_t* n) {
  if (value.empty() || value.size() > 8) return false;
  uint32_t v = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint32_t>(c - '0');
  }
  if (v < 1 || v > 16777215) return false;
  *n = v;
  return true;
}

// Two report files named alike: host paths and DOS names are compared as
// the board's DOS names are, ignoring case, with either separator.
bool same_file(const std::string& a, const std::string& b) {
  auto key = [](std::string s) {
    for (char& c : s) c = c == '/' ? '\\' : ascii_upper(c);
    while (s.size() >= 2 && s[0] == '.' && s[1] == '\\') s.erase(0, 2);
    return s;
  };
  return !a.empty() && !b.empty() && key(a) == key(b);
}

// Applies one parameter that begins with "--" (as typed: long option values
// are not upper-cased); false, with the reason in *why, when it is invalid.
bool apply_long(Parse& p, const std::string& as_typed, std::string* why) {
  Options& o = p.o;
  if (as_typed == "--help" || as_typed == "--version") return true;  // answered before the parse
  if (as_typed == "--totals") {
    o.totals = true;
    return true;
  }
  const size_t eq = as_typed.find('=');
  const std::string name = as_typed.substr(0, eq);
  const std::string value = eq == std::string::npos ? std::string() : as_typed.substr(eq + 1);
  if (name != "--json" && name != "--html" && name != "--ansi" && name != "--directory" && name != "--exclude" &&
      name != "--min-downloads") {
    *why = std::string("no such option; ") + kLongOptions;
    return false;
  }
  if (value.empty()) {
    *why = name + "= needs a value (" + kLongOptions + ")";
    return false;
  }
  if (name == "--directory") return true;  // taken before anything else is read
  if (name == "--exclude") {
    if (value[0] == '@') return read_exclusions(o, value.substr(1), why);
    return add_exclusion(o, value, why);
  }
  if (name == "--min-downloads") {
    *why = "--min-downloads= needs a number of downloads from 1 to 16777215";
    return read_min_downloads(value, &o.min_downloads);
  }
  if (name == "--ansi") {
    const std::string ext = to_upper(value);
    if (o.per_report_files && ext == o.ext) {
      *why = "--ansi= and -e= cannot name the same extension";
      return false;
    }
    o.ansi_ext = ext;
    return true;
  }
  std::string& mine = name == "--json" ? o.json_file : o.html_file;
  const std::string& other = name == "--json" ? o.html_file : o.json_file;
  if (same_file(value, other) || same_file(value, p.out_file_typed)) {
    *why = "--json=, --html= and -f= cannot name the same file";
    return false;
  }
  mine = value;
  return true;
}

// Applies one parameter (upper-cased; as_typed as given); false, with the
// reason in *WHY, when it is invalid.
bool apply(Parse& p, const std::string& param, const std::string& as_typed, std::string* why) {
  Options& o = p.o;
  std::string command = left(param, 2);
  std::string value = param.size() > 2 ? param.substr(2) : std::string();
  *why = "no such option";
  if (command.size() != 2 || command[0] != '-') return false;
  char opt = command[1];
  if (opt >= '0' && opt <= '9') {
    *why = "the number of entries must be 1 to " + std::to_string(kEntryMax);
    return read_count(opt + value, &o.count);
  }
  switch (opt) {
    case 'B':
      o.bottom = true;
      warn_flag_value(p, as_typed, value);
      return true;
    case 'C':
      if (value == "S") {
        o.color_screen = true;
      } else if (value == "F") {
        o.color_file = true;
      } else {
        *why = "-c is -cs (screen) or -cf (files)";
        return false;
      }
      return true;
    case 'D':
      o.area_reports = true;
      warn_flag_value(p, as_typed, value);
      return true;
    case 'E':
      *why = p.seen_out_file ? "-e= and -f= cannot be used together" : "-e= needs an extension, as in -e=BBS";
      if (value.empty() || value[0] != '=' || p.seen_out_file) return false;
      if (!o.ansi_ext.empty() && value.substr(1) == o.ansi_ext) {
        *why = "--ansi= and -e= cannot name the same extension";
        return false;
      }
      p.seen_ind = true;
      o.ext = value.substr(1);
      o.per_report_files = true;
      o.area_reports = true;
      return true;
    case 'F':
      *why = p.seen_ind ? "-e= and -f= cannot be used together" : "-f= needs a file name, as in -f=REPORT.TXT";
      if (value.size() < 2 || value[0] != '=' || p.seen_ind) return false;
      if (same_file(as_typed.substr(3), o.json_file) || same_file(as_typed.substr(3), o.html_file)) {
        *why = "--json=, --html= and -f= cannot name the same file";
        return false;
      }
      p.seen_out_file = true;
      p.out_file_typed = as_typed.substr(3);
      o.out_file_name = value.substr(1);
      return true;
    case 'I':
      *why = "-i= needs the directory of CONFIG.BBS, as in -i=C:/SL";
      if (value.empty() || value[0] != '=') return false;
      o.config_path = fix_path(value.substr(1));
      return true;
    case 'L':
      *why = "-l= needs an area name or @ and a list file, as in -l=GAMES or -l=@AREAS";
      if (value.size() < 2 || value[0] != '=') return false;
      if (value[1] == '@') {
        if (!read_name_list(p, value.substr(2), why)) return false;
      } else {
        add_name(p, value.substr(1));
      }
      o.area_reports = true;
      return true;
    case 'N':
      o.global_report = false;
      warn_flag_value(p, as_typed, value);
      return true;
    case 'P':
      o.printer = true;
      warn_flag_value(p, as_typed, value);
      return true;
    case 'S':
      o.all_time = false;
      warn_flag_value(p, as_typed, value);
      return true;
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

void parse_command_line(const std::vector<std::string>& params, const std::string& prog_name, Options* options) {
  Parse p{*options, prog_name, false, false, std::string()};
  for (const std::string& typed : params) {
    std::string as_typed = cut_to_255(typed);
    std::string why;
    const bool long_option = as_typed.size() >= 2 && as_typed[0] == '-' && as_typed[1] == '-';
    const bool ok = long_option ? apply_long(p, as_typed, &why) : apply(p, to_upper(as_typed), as_typed, &why);
    if (!ok) invalid_parameter(p, as_typed, why);
  }
}

Options parse_command_line(const std::vector<std::string>& params, const std::string& prog_name) {
  Options options;
  parse_command_line(params, prog_name, &options);
  return options;
}

bool answer_help_or_version(const std::vector<std::string>& params, const std::string& prog_name) {
  for (const std::string& typed : params) {
    if (typed == "--help") {
      write_usage(prog_name);
      write_long_usage();
      return true;
    }
    if (typed == "--version") {
      write_screen_line("zorvane 1.0.0", false);
      write_screen_line("Licence: MIT, Copyright (c) 2026 the Zorvane authors; see LICENSE", false);
      return true;
    }
  }
  return false;
}

std::vector<std::string> directories_given(const std::vector<std::string>& params) {
  std::vector<std::string> dirs;
  for (const std::string& typed : params) {
    if (typed.starts_with("--directory=")) dirs.push_back(typed.substr(12));
  }
  return dirs;
}

void write_long_usage() {
  const std::string lines[] = {
      "",
      "Long options (names in lower case, values as typed):",
      usage_row("[--help]", "Shows this text"),
      usage_row("[--version]", "Shows the program's version"),
      usage_row("[--json=file]", "Writes the reports as one JSON document"),
      usage_row("[--html=file]", "Writes the reports as one web page"),
      usage_row("[--ansi=ccc]", "Writes each report as name.ccc with ANSI colours"),
      usage_row("[--directory=dir]", "Works in this folder, as if started there"),
      usage_row("[--exclude=pattern]", "Leaves out files matching it (* and ?), AREA:name"),
      usage_row("", "an area, @filename.ext those listed; repeatable"),
      usage_row("[--min-downloads=n]", "Lists only files with at least n downloads"),
      usage_row("[--totals]", "Adds a line of totals to each report"),
  };
  for (const std::string& line : lines) write_screen_line(line, false);
}

void write_usage(const std::string& p) {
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
