// The command line: options applied left to right into one value; the
// first invalid parameter shows the usage text and ends the run.
#ifndef ZORVANE_DRIVER_OPTIONS_H_
#define ZORVANE_DRIVER_OPTIONS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "base/board_files.h"

namespace zorvane {

// The most -l= names a run keeps.
inline constexpr uint8_t kNameMax = 100;

struct Options {
  uint8_t count = 10;             // -nnn: entries a report lists, 1 to 100
  bool area_reports = false;      // -d (also -e=, -l=): one report per area too
  bool all_time = true;           // false with -s: history mode
  bool global_report = true;      // false with -n
  bool bottom = false;            // -b
  bool color_screen = false;      // -cs
  bool color_file = false;        // -cf
  bool printer = false;           // -p
  std::string out_file_name;      // -f=: the single report file ("" for none)
  bool per_report_files = false;  // -e=: every report to a file of its own
  std::string ext;                // -e='s extension, as typed
  std::string config_path;        // -i=: directory of CONFIG.BBS, "" (current) or ending in "\"
  std::vector<std::string> names; // -l=: the areas, upper case, at most 8 characters each
  // Long options (--name=value, values as typed):
  std::string json_file;          // --json=: the lists as one JSON document, a host path
  std::string html_file;          // --html=: the lists as one web page, a host path
  std::string ansi_ext;           // --ansi=: every report as NAME.EXT with ANSI colours (upper case)
  // --exclude=: file name patterns (DOS wildcards, upper case) and areas
  // (normalised as -l= names) whose entries no report lists or counts.
  std::vector<std::string> exclude_files;
  std::vector<std::string> exclude_areas;
  uint32_t min_downloads = 0;     // --min-downloads=: fewer downloads in the period are not listed
  bool totals = false;            // --totals: a totals line after each text report's entries
  // The list files read (-l=@, --exclude=@), which no report file may replace.
  std::vector<FileIdentity> list_files;
};

// The folders --directory= names, in order: each becomes the current folder
// (relative to the one before) before anything else is read.
std::vector<std::string> directories_given(const std::vector<std::string>& params);

// --help or --version among the parameters: answers it on the screen (the
// first of the two given) and returns true; the run then ends with exit
// code 0 before anything else is read.
bool answer_help_or_version(const std::vector<std::string>& params, const std::string& prog_name);

// `params` are the parameters after the program's own path; `prog_name`
// names the program in the usage text and diagnostics.
Options parse_command_line(const std::vector<std::string>& params, const std::string& prog_name);
// The same into *options, which holds what was applied before an invalid
// parameter ended the parse.
void parse_command_line(const std::vector<std::string>& params, const std::string& prog_name, Options* options);
// The usage text alone.
void write_usage(const std::string& prog_name);
// The long options, as --help lists them after the usage text.
void write_long_usage();

}  // namespace zorvane

#endif  // ZORVANE_DRIVER_OPTIONS_H_
