#include "platform/dir_search.h"

namespace zorvane {

// Placeholder until the directory search is built: reports nothing.
void dir_search(const std::string&, uint16_t, std::vector<SearchEntry>* found) { found->clear(); }

bool mask_matches(const std::string&, const std::string&) { return false; }

}  // namespace zorvane
