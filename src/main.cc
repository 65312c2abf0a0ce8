// Entry point: hands the command line to the run sequence.
#include <string>
#include <vector>

#include "driver/run.h"
#include "os/console_os.h"

int main(int argc, char** argv) {
  zorvane::open_missing_standard_streams();
  zorvane::install_signal_handlers();
  return zorvane::run_main(argc, argv);
}
