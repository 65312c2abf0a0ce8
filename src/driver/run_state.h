// The process-wide state of a run, owned by the run sequence. Every other
// unit reads and changes it only through RUN; reset_run_state() sets the
// starting values (also used by tests between runs).
#ifndef ZORVANE_DRIVER_RUN_STATE_H_
#define ZORVANE_DRIVER_RUN_STATE_H_

#include <array>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "discovery/system_paths.h"
#include "driver/config.h"
#include "platform/dos_file.h"
#include "platform/printer.h"
#include "stats/ranking.h"

namespace zorvane {

inline constexpr uint8_t K_NAME_MAX = 100;
inline constexpr uint8_t K_DIR_MAX = 100;
inline constexpr const char* K_HEADER_COLOR = "\\RD\\IV\\WH";
inline constexpr const char* K_HEADER = " - Zorvane, Ver. 1.00\\NO";

struct RunState {
  uint8_t COUNT = 10;
  uint8_t OUTDEV = 0;
  bool GLOBAL = true;
  bool ALL_TIME = true;
  bool GEN_GLOBAL = true;
  bool IND_FLAG = false;
  bool COLOR_SCREEN = false;
  bool COLOR_FILE = false;
  bool BOTTOM = false;
  std::string CONFIG_PATH;
  std::string OUT_FILE_NAME;
  std::string IND_EXT;
  std::string PROG_NAME;
  uint8_t NAME_COUNT = 0;
  // Name I (1 to 100) is NAME_LIST[I - 1].
  std::array<std::string, K_NAME_MAX> NAME_LIST;
  // Every area key met in the run (no capacity limit); DIR_LIST keeps their order.
  uint32_t DIR_COUNT = 0;
  std::vector<std::string> DIR_LIST;
  std::unordered_set<std::string> DIR_KEYS;
  CONFIG_TYPE CONFIG;
  REPORT_TYPE GLOBAL_REPORT;
  PATH_LIST_TYPE SYSTEM_PATHS;
  uint8_t I = 0;
  DosFile OUT_FILE;
  Printer LST;
};

extern RunState RUN;

// Sets every value to its starting value and closes what is open (unchecked).
void reset_run_state();

}  // namespace zorvane

#endif  // ZORVANE_DRIVER_RUN_STATE_H_
