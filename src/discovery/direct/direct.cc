#include "discovery/direct/direct.h"

namespace zorvane {

// Placeholders until the listing is built.
DIR_RECORD_PTR GET_DIR(const std::string&, uint16_t, uint8_t) { return nullptr; }
void SORT_DIR(DIR_RECORD_PTR&, uint8_t) {}
void SWAP_IT(DIR_RECORD_PTR&, DIR_RECORD_PTR, DIR_RECORD_PTR&, DIR_RECORD_PTR&) {}
void LOSE_DIR(DIR_RECORD_PTR& ROOT) { ROOT = nullptr; }

}  // namespace zorvane
