#include "driver/run_state.h"

namespace zorvane {

RunState RUN;

void reset_run_state() {
  std::string prog = RUN.PROG_NAME;
  if (RUN.OUT_FILE.is_open()) host().close(RUN.OUT_FILE.fd);
  RUN.OUT_FILE.fd = -1;
  RUN.COUNT = 10;
  RUN.OUTDEV = 0;
  RUN.GLOBAL = true;
  RUN.ALL_TIME = true;
  RUN.GEN_GLOBAL = true;
  RUN.IND_FLAG = false;
  RUN.COLOR_SCREEN = false;
  RUN.COLOR_FILE = false;
  RUN.BOTTOM = false;
  RUN.CONFIG_PATH.clear();
  RUN.OUT_FILE_NAME.clear();
  RUN.IND_EXT.clear();
  RUN.NAME_COUNT = 0;
  RUN.DIR_COUNT = 0;
  RUN.DIR_LIST.clear();
  RUN.DIR_KEYS.clear();
  RUN.CONFIG = CONFIG_TYPE();
  RUN.GLOBAL_REPORT.NUM = 0;
  RUN.SYSTEM_PATHS.NUM = 0;
  RUN.I = 0;
  printer_open(RUN.LST);
  RUN.LST.created = false;
  RUN.PROG_NAME = prog;
}

}  // namespace zorvane
