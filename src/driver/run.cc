#include "driver/run.h"

#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "base/config_record.h"
#include "base/dos_error.h"
#include "base/run_end.h"
#include "base/text_helpers.h"
#include "discovery/definitions.h"
#include "discovery/system_paths.h"
#include "driver/config.h"
#include "driver/options.h"
#include "driver/run_state.h"
#include "dos/console.h"
#include "os/console_os.h"
#include "os/temporaries.h"
#include "driver/dosbox_conf.h"
#include "dos/path_resolver.h"
#include "report/output.h"
#include "report/report_layout.h"

namespace zorvane {
namespace {

void warn(const std::string& text) { write_diagnostic(RUN.PROG_NAME, Severity::kWarning, text); }

void open_report_file() {
  std::string why;
  if (RUN.OUT_FILE.create_whole(RUN.OUT_FILE_NAME, &RUN.DIR_LISTINGS)) {
    why = "cannot create the report file " + RUN.OUT_FILE.failure();
  } else if (RUN.BOARD_FILES.count(RUN.OUT_FILE.target_identity()) > 0) {
    why = "the report file " + RUN.OUT_FILE_NAME + " (" + shown_host_path(RUN.OUT_FILE.published_path()) +
          ") is the board's own " + K_CONFIG_NAME;
    RUN.OUT_FILE.discard();
  }
  if (!why.empty()) {
    write_screen_line("Error - Can't open output file --> " + RUN.OUT_FILE_NAME, false);
    write_diagnostic(RUN.PROG_NAME, Severity::kError, why);
    early_end();
  }
}

// ZORVANE_DOSBOX_CONF: the drives a DOSBox configuration mounts, read
// before anything of the board, so that every DOS name meets them. A file
// that cannot be read ends the run there, with nothing on standard output.
void read_dosbox_drives() {
  std::string path;
  if (!host().get_env("ZORVANE_DOSBOX_CONF", &path) || path.empty()) return;
  std::vector<std::string> warnings;
  std::string why;
  bool read = read_dosbox_conf(path, &RUN.DRIVES, &warnings, &why);
  for (const std::string& w : warnings) warn(w);
  if (!read) {
    write_diagnostic(RUN.PROG_NAME, Severity::kError, why + "; ZORVANE_DOSBOX_CONF names it");
    early_end();
  }
}

// ZORVANE_LOCK_WAIT: seconds a history run waits for another run's lock.
void read_lock_wait() {
  std::string value;
  if (!host().get_env("ZORVANE_LOCK_WAIT", &value)) return;
  char* end = nullptr;
  unsigned long seconds = std::strtoul(value.c_str(), &end, 10);
  if (value.empty() || *end != '\0' || seconds > 86400) {
    warn("ZORVANE_LOCK_WAIT=" + value + " is not a number of seconds from 0 to 86400; waiting " +
         std::to_string(RUN.LOCK_WAIT) + " s");
    return;
  }
  RUN.LOCK_WAIT = static_cast<unsigned>(seconds);
}

// A system path on a drive that has no host directory: its definition
// files, and every area they list, are out of reach.
void warn_unmapped_paths() {
  for (uint8_t I = 1; I <= RUN.SYSTEM_PATHS.NUM; ++I) {
    const std::string& PATH = RUN.SYSTEM_PATHS.NAMES[I - 1];
    std::string why;
    if (!drive_is_mapped(PATH, &why)) warn("system path " + PATH + " of " + K_CONFIG_NAME + ": " + why);
  }
}

// No definition file in any system path: the run found no area at all.
void warn_no_definitions() {
  std::string searched;
  for (uint8_t I = 1; I <= RUN.SYSTEM_PATHS.NUM; ++I) {
    const std::string& PATH = RUN.SYSTEM_PATHS.NAMES[I - 1];
    std::string host_dir;
    ResolveFailure why;
    searched += (I > 1 ? ", " : "") + (PATH.empty() ? std::string("(the current directory)") : PATH);
    if (resolve_directory(PATH, &host_dir, &why)) {
      searched += " (" + why.reason + ")";
    } else {
      searched += " (" + shown_host_path(host_dir) + ")";
    }
  }
  warn("no FILE*.DEF definition file in any system path, so no area was scanned; searched: " + searched);
}

// Names given with -l= that no definition file lists, in one line.
void warn_unused_names() {
  std::string unused;
  int count = 0;
  for (uint8_t I = 1; I <= RUN.NAME_COUNT; ++I) {
    if (!RUN.NAME_USED[I - 1]) unused += (count++ > 0 ? ", " : "") + RUN.NAME_LIST[I - 1];
  }
  if (count > 0) {
    warn(std::string(count > 1 ? "area names " : "area name ") + unused + " (-l=) matched no area of any definition file");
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
    if (DosError e = printer_write(RUN.LST, ff)) fatal(e, Site::kPrinterFinish, printer_failure(RUN.LST));
  }
  if (DosError e = printer_close(RUN.LST)) fatal(e, Site::kPrinterFinish, printer_failure(RUN.LST));
  if (RUN.COLOR_SCREEN) {
    std::string line = std::string("\\NO") + K_LINE_END;
    std::string why;
    if (DosError e = screen_write(line, &why)) fatal(e, Site::kScreenFinish, "standard output: " + why);
  }
}

void run_sequence(const std::vector<std::string>& argv) {
  printer_open(RUN.LST);
  RUN.PROG_NAME = program_name(argv.empty() ? std::string() : argv[0]);
  std::vector<std::string> params(argv.size() > 1 ? argv.begin() + 1 : argv.end(), argv.end());
  read_dosbox_drives();
  PARSE_COMMAND_LINE(params);
  READ_CONFIG();
  if ((RUN.OUTDEV & K_FILE) && !RUN.IND_FLAG) open_report_file();
  write_banner(RUN);
  read_lock_wait();
  build_system_paths();
  warn_unmapped_paths();
  uint8_t paths = RUN.SYSTEM_PATHS.NUM;
  unsigned definitions = 0;
  for (RUN.I = 1; RUN.I <= paths; ++RUN.I) definitions += DO_DEFS(RUN, RUN.SYSTEM_PATHS.NAMES[RUN.I - 1]);
  if (definitions == 0) warn_no_definitions();
  if (RUN.GEN_GLOBAL) OUTPUT_REPORT(RUN, RUN.GLOBAL_REPORT, "Global", "", "");
  close_outputs();
  warn_unused_names();
}

// Memory ran out, wherever it happens (unwinding included): the fatal line
// for error 203 is written without allocating, and the process ends there.
void out_of_memory() {
  static const char kWhat[] = ": error: memory ran out\n";
  const std::string& prog = RUN.PROG_NAME;
  if (prog.empty()) {
    host().write_stderr("zorvane", 7);
  } else {
    host().write_stderr(prog.data(), prog.size());
  }
  host().write_stderr(kWhat, sizeof kWhat - 1);
  static const char kLine[] = "Runtime error 203 at 0000:0001.\r\n";
  host().write_stdout(kLine, sizeof kLine - 1);
  remove_temporaries();
  std::_Exit(kDosOutOfMemory.number);
}

// The terminate handler the program found, which says why and aborts.
std::terminate_handler g_previous_terminate = nullptr;

// An exception that cannot even be raised for want of memory (no room for
// it, and the runtime's reserve for such times lost to the same limit at
// start) ends in std::terminate with none active: when memory is short
// indeed then, that is memory running out. Anything else is left to the
// handler found, so that a fault still says what it was.
[[noreturn]] void on_terminate() {
  void* probe = std::current_exception() ? nullptr : std::malloc(4096);
  if (!std::current_exception() && probe == nullptr) out_of_memory();
  std::free(probe);
  if (g_previous_terminate != nullptr) g_previous_terminate();
  std::abort();
}

}  // namespace

std::string program_name(const std::string& argv0) {
  size_t cut = argv0.find_last_of("/\\");
  std::string name = cut == std::string::npos ? argv0 : argv0.substr(cut + 1);
  size_t dot = name.find('.');
  return text(dot == std::string::npos ? name : name.substr(0, dot));
}

int run_main(int argc, char** argv) {
  g_previous_terminate = std::set_terminate(on_terminate);
  std::new_handler previous = std::set_new_handler(out_of_memory);
  std::vector<std::string> args(argv, argv + argc);
  int code = run_main(args);
  std::set_new_handler(previous);
  std::set_terminate(g_previous_terminate);
  return code;
}

int run_main(const std::vector<std::string>& argv) {
  std::new_handler previous = std::set_new_handler(out_of_memory);
  forget_temporaries();
  reset_run_state();
  const DriveTable* drives_before = use_drive_table(&RUN.DRIVES);
  int code = 0;
  try {
    run_sequence(argv);
  } catch (const RunEnd& end) {
    if (end.kind == RunEnd::Kind::kFatal) {
      // What failed, in words, then the fatal line itself.
      std::string what = std::string(site_what(end.site)) + (end.detail.empty() ? "" : ": " + end.detail);
      if (!RUN.AREA_NAME.empty()) what += " (area " + RUN.AREA_NAME + ")";
      write_diagnostic(RUN.PROG_NAME, Severity::kError, what);
      std::string line = fatal_line(end.error, end.site) + K_LINE_END;
      screen_write(line);
    }
    code = end.exit_code;
  } catch (const std::bad_alloc&) {
    write_diagnostic(RUN.PROG_NAME, Severity::kError, site_what(Site::kOutOfMemory));
    std::string line = fatal_line(kDosOutOfMemory, Site::kOutOfMemory) + K_LINE_END;
    screen_write(line);
    code = kDosOutOfMemory.number;
  }
  reset_run_state();
  use_drive_table(drives_before);
  std::set_new_handler(previous);
  return code;
}

}  // namespace zorvane
