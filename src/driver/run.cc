#include "driver/run.h"

#include <new>

#include "base/dos_error.h"
#include "base/run_end.h"
#include "base/text_helpers.h"
#include "discovery/definitions.h"
#include "discovery/system_paths.h"
#include "driver/config.h"
#include "driver/options.h"
#include "driver/run_state.h"
#include "platform/console.h"
#include "report/output.h"
#include "report/report_layout.h"

namespace zorvane {
namespace {

void open_report_file() {
  if (RUN.OUT_FILE.create(RUN.OUT_FILE_NAME)) {
    write_screen_line("Error - Can't open output file --> " + RUN.OUT_FILE_NAME, false);
    early_end();
  }
}

void build_system_paths() {
  const CONFIG_TYPE& C = RUN.CONFIG;
  ADD_PATH(RUN.SYSTEM_PATHS, C.PROGPATH.str());
  ADD_PATH(RUN.SYSTEM_PATHS, C.TEXTPATH.str());
  ADD_PATH(RUN.SYSTEM_PATHS, C.DATAPATH.str());
  ADD_PATH(RUN.SYSTEM_PATHS, C.INCPATH.str());
  ADD_PATH(RUN.SYSTEM_PATHS, C.MAILPATH.str());
  if (C.VERSION >= 174) ADD_PATH(RUN.SYSTEM_PATHS, C.CHATPATH.str());
  if (C.VERSION >= 177) ADD_PATH(RUN.SYSTEM_PATHS, C.ALT_PROG_PATH.str());
}

void close_outputs() {
  bool single_file = (RUN.OUTDEV & K_FILE) && !RUN.IND_FLAG;
  if (single_file) finish_report_file(RUN, Site::kReportFileClose);
  if (RUN.OUTDEV & K_PRINTER) {
    std::string ff = std::string("\f") + K_LINE_END;
    if (DosError e = printer_write(RUN.LST, ff)) fatal(e, Site::kPrinterFinish);
  }
  if (DosError e = printer_close(RUN.LST)) fatal(e, Site::kPrinterFinish);
  if (RUN.COLOR_SCREEN) {
    std::string line = std::string("\\NO") + K_LINE_END;
    if (DosError e = screen_write(line)) fatal(e, Site::kScreenFinish);
  }
}

void run_sequence(const std::vector<std::string>& argv) {
  printer_open(RUN.LST);
  RUN.PROG_NAME = program_name(argv.empty() ? std::string() : argv[0]);
  std::vector<std::string> params(argv.size() > 1 ? argv.begin() + 1 : argv.end(), argv.end());
  PARSE_COMMAND_LINE(params);
  READ_CONFIG();
  if ((RUN.OUTDEV & K_FILE) && !RUN.IND_FLAG) open_report_file();
  write_banner(RUN);
  build_system_paths();
  uint8_t paths = RUN.SYSTEM_PATHS.NUM;
  for (RUN.I = 1; RUN.I <= paths; ++RUN.I) DO_DEFS(RUN, RUN.SYSTEM_PATHS.NAMES[RUN.I - 1]);
  if (RUN.GEN_GLOBAL) OUTPUT_REPORT(RUN, RUN.GLOBAL_REPORT, "Global", "", "");
  close_outputs();
}

}  // namespace

std::string program_name(const std::string& argv0) {
  size_t cut = argv0.find_last_of("/\\");
  std::string name = cut == std::string::npos ? argv0 : argv0.substr(cut + 1);
  size_t dot = name.find('.');
  return text(dot == std::string::npos ? name : name.substr(0, dot));
}

int run_main(const std::vector<std::string>& argv) {
  reset_run_state();
  int code = 0;
  try {
    run_sequence(argv);
  } catch (const RunEnd& end) {
    if (end.kind == RunEnd::Kind::kFatal) {
      std::string line = fatal_line(end.error, end.site) + K_LINE_END;
      screen_write(line);
    }
    code = end.exit_code;
  } catch (const std::bad_alloc&) {
    std::string line = fatal_line(kDosOutOfMemory, Site::kOutOfMemory) + K_LINE_END;
    screen_write(line);
    code = kDosOutOfMemory.number;
  }
  reset_run_state();
  return code;
}

}  // namespace zorvane
