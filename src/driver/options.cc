#include "driver/options.h"

#include "platform/run_end.h"

namespace zorvane {

// Placeholders until the options are built.
void PARSE_COMMAND_LINE(const std::vector<std::string>&) {}
void ADD_NAME(std::string) {}
void SHOW_HELP() { early_end(); }

}  // namespace zorvane
