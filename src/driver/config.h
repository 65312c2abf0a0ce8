// The board's configuration record CONFIG.BBS: 2432 bytes, read once per run
// for the board's name and its system directories. Never written.
#ifndef ZORVANE_DRIVER_CONFIG_H_
#define ZORVANE_DRIVER_CONFIG_H_

#include <cstddef>
#include <cstdint>

#include "driver/records.h"

namespace zorvane {

inline constexpr size_t CONFIG_SIZE = 2432;
inline constexpr const char* K_CONFIG_NAME = "CONFIG.BBS";

struct CONFIG_TYPE {
  FixedText<30> SYSNAME;
  FixedText<40> PROGPATH;
  FixedText<40> TEXTPATH;
  FixedText<40> DATAPATH;
  FixedText<40> INCPATH;
  FixedText<40> MAILPATH;
  uint16_t VERSION = 0;
  FixedText<40> CHATPATH;
  FixedText<40> ALT_PROG_PATH;
};

// Decodes a record from the first `size` bytes (the rest counts as zero).
CONFIG_TYPE decode_config(const uint8_t* bytes, size_t size);

// Reads CONFIG_PATH + "CONFIG.BBS" into RUN.CONFIG; a file that cannot be
// opened ends the run with its message.
void READ_CONFIG();

}  // namespace zorvane

#endif  // ZORVANE_DRIVER_CONFIG_H_
