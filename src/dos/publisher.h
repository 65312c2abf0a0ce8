// Puts the files a run writes whole under a temporary name in place. The run
// owns one; sinks hand it each finished file instead of renaming it
// themselves, so that when and how files are published is decided in one
// place. Each file is put in place as soon as it is handed over, until the
// run withholds what is left (a run that has failed publishes nothing more).
#ifndef ZORVANE_DOS_PUBLISHER_H_
#define ZORVANE_DOS_PUBLISHER_H_

#include "base/dos_error.h"
#include "dos/dos_file.h"

namespace zorvane {

class Publisher {
 public:
  // A file made by DosFile::create_whole, written to its end: closed and
  // renamed over its target, or, once withheld, closed and removed. Returns
  // kDosOk or the DOS error (file.failure() says what failed).
  DosError publish(DosFile& file);
  // From now on every file handed over is removed instead: yesterday's stays.
  void withhold() { withheld_ = true; }
  bool withheld() const { return withheld_; }

 private:
  bool withheld_ = false;
};

}  // namespace zorvane

#endif  // ZORVANE_DOS_PUBLISHER_H_
