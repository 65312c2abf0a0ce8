// The command line: options applied left to right; the first invalid
// parameter shows the usage text and ends the run.
#ifndef ZORVANE_DRIVER_OPTIONS_H_
#define ZORVANE_DRIVER_OPTIONS_H_

#include <string>
#include <vector>

namespace zorvane {

// PARAMS are the parameters after the program's own path.
void parse_command_line(const std::vector<std::string>& params);
void add_name(std::string name);
// The usage text, then the early end.
[[noreturn]] void show_help();
// The usage text alone.
void write_usage();

}  // namespace zorvane

#endif  // ZORVANE_DRIVER_OPTIONS_H_
