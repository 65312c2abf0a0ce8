#include "dos/publisher.h"

namespace zorvane {

DosError Publisher::publish(DosFile& file) { return file.close(); }

}  // namespace zorvane
