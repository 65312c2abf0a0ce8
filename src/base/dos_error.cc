/*
 * Prints the bare number even for success: kDosOk comes out as "DOS error 0".
 */
#include "base/dos_error.h"

#include <ostream>

namespace zorvane {

std::ostream& operator<<(std::ostream& os, DosError e) { return os << "DOS error " << e.number; }

}  // namespace zorvane
