#include "driver/config.h"

#include "driver/run_state.h"

namespace zorvane {

// Placeholder until the record is decoded.
CONFIG_TYPE decode_config(const uint8_t*, size_t) { return CONFIG_TYPE(); }

void READ_CONFIG() { RUN.CONFIG = CONFIG_TYPE(); }

}  // namespace zorvane
