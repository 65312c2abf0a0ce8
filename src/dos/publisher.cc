#include "dos/publisher.h"

namespace zorvane {

DosError Publisher::publish(DosFile& file) {
  if (withheld_) {
    file.discard();
    return kDosOk;
  }
  return file.close();
}

}  // namespace zorvane
