// Reading the board's configuration record CONFIG.BBS, once per run.
#ifndef ZORVANE_DRIVER_CONFIG_H_
#define ZORVANE_DRIVER_CONFIG_H_

namespace zorvane {

// Reads CONFIG_PATH + "CONFIG.BBS" into RUN.CONFIG; a file that cannot be
// opened ends the run with its message.
void READ_CONFIG();

}  // namespace zorvane

#endif  // ZORVANE_DRIVER_CONFIG_H_
