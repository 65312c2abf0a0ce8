#include "stats/area_scan.h"

namespace zorvane {

// Placeholder until the scan is built.
void DO_DIR(std::string, const std::string&, const std::string&) {}

}  // namespace zorvane
