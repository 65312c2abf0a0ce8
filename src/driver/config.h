// Reading the board's configuration record CONFIG.BBS, once per run.
#ifndef ZORVANE_DRIVER_CONFIG_H_
#define ZORVANE_DRIVER_CONFIG_H_

#include <string>

#include "base/board_files.h"
#include "base/config_record.h"

namespace zorvane {

// Reads config_path + "CONFIG.BBS" (config_path a DOS directory, "" or
// ending in "\"), adding it to `board_files`; a file that cannot be opened
// ends the run with its message. *host_path, when given, is where it was found.
ConfigRecord read_config(const std::string& config_path, const std::string& prog_name, BoardFiles& board_files,
                         std::string* host_path = nullptr);

}  // namespace zorvane

#endif  // ZORVANE_DRIVER_CONFIG_H_
