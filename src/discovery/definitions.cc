#include "discovery/definitions.h"

namespace zorvane {

// Placeholders until discovery is built.
void DO_DEFS(std::string) {}
void DO_DEF(const std::string&) {}

}  // namespace zorvane
