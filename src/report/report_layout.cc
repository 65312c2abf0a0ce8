#include "report/report_layout.h"

namespace zorvane {

// Placeholders until the layout is built.
void OUTPUT_REPORT(const REPORT_TYPE&, const std::string&, const std::string&, const std::string&) {}
std::string DATE() { return "00-00-00"; }
std::string DATE_TO_STRING(DATEREC) { return "00-00-00"; }

}  // namespace zorvane
