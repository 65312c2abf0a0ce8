#include "driver/run_state.h"

#include <utility>

namespace zorvane {

RunState RUN;

void reset_run_state() {
  // The starting values are the record's own initialisers; only the
  // program's name, worked out once from its path, is kept.
  std::string prog = std::move(RUN.PROG_NAME);
  RUN = RunState();
  RUN.PROG_NAME = std::move(prog);
}

}  // namespace zorvane
