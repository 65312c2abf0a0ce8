// The command line: options applied left to right into one value; the
// first invalid parameter shows the usage text and ends the run.
#ifndef ZORVANE_DRIVER_OPTIONS_H_
#define ZORVANE_DRIVER_OPTIONS_H_

#include <cstdint>
#include <string>
#include <vector>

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
};

// `params` are the parameters after the program's own path; `prog_name`
// names the program in the usage text and diagnostics.
Options parse_command_line(const std::vector<std::string>& params, const std::string& prog_name);
// The same into *options, which holds what was applied before an invalid
// parameter ended the parse.
void parse_command_line(const std::vector<std::string>& params, const std::string& prog_name, Options* options);
// The usage text alone.
void write_usage(const std::string& prog_name);

}  // namespace zorvane

#endif  // ZORVANE_DRIVER_OPTIONS_H_
