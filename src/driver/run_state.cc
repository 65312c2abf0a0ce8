#include "driver/run_state.h"

#include <utility>

namespace zorvane {

RunState g_run;

void reset_run_state() {
  // The starting values are the record's own initialisers; only the
  // program's name, worked out once from its path, is kept.
  std::string prog = std::move(g_run.prog_name);
  g_run = RunState();
  g_run.prog_name = std::move(prog);
}

}  // namespace zorvane
