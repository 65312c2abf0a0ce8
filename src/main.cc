// Entry point: hands the command line to the run sequence.
#include <string>
#include <vector>

#include "driver/run.h"
#include "platform/console.h"

int main(int argc, char** argv) {
  zorvane::open_missing_standard_streams();
  zorvane::install_signal_handlers();
  return zorvane::run_main(argc, argv);
}
