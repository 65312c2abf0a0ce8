// The run sequence: the program's one flow of control, from its parameters
// to its exit code.
#ifndef ZORVANE_DRIVER_RUN_H_
#define ZORVANE_DRIVER_RUN_H_

#include <string>
#include <vector>

namespace zorvane {

// argv[0] is the program's own path. Returns the exit code; every end of
// the run (fatal error line, early end) comes back here.
int run_main(const std::vector<std::string>& argv);

// The same from main's arguments: memory running out while they are taken
// in ends the run with error 203 too.
int run_main(int argc, char** argv);

// The program's name from its path: the last component, cut before its first ".".
std::string program_name(const std::string& argv0);

}  // namespace zorvane

#endif  // ZORVANE_DRIVER_RUN_H_
