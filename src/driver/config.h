// Reading the board's configuration record CONFIG.BBS, once per run.
#ifndef ZORVANE_DRIVER_CONFIG_H_
#define ZORVANE_DRIVER_CONFIG_H_

namespace zorvane {

// Reads config_path + "CONFIG.BBS" into RUN.CONFIG; a file that cannot be
// opened ends the run with its message.
void read_config();

}  // namespace zorvane

#endif  // ZORVANE_DRIVER_CONFIG_H_
