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

void warn(const std::string& text) { write_diagnostic(g_run.prog_name, Severity::kWarning, text); }

void open_report_file() {
  std::string why;
  if (g_run.out_file.create_whole(g_run.out_file_name, &g_run.dir_listings)) {
    why = "cannot create the report file " + g_run.out_file.failure();
  } else if (g_run.board_files.count(g_run.out_file.target_identity()) > 0) {
    why = "the report file " + g_run.out_file_name + " (" + shown_host_path(g_run.out_file.published_path()) +
          ") is the board's own " + kConfigName;
    g_run.out_file.discard();
  }
  if (!why.empty()) {
    write_screen_line("Error - Can't open output file --> " + g_run.out_file_name, false);
    write_diagnostic(g_run.prog_name, Severity::kError, why);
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
  bool read = read_dosbox_conf(path, &g_run.drives, &warnings, &why);
  for (const std::string& w : warnings) warn(w);
  if (!read) {
    write_diagnostic(g_run.prog_name, Severity::kError, why + "; ZORVANE_DOSBOX_CONF names it");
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
         std::to_string(g_run.lock_wait) + " s");
    return;
  }
  g_run.lock_wait = static_cast<unsigned>(seconds);
}

// A system path on a drive that has no host directory: its definition
// files, and every area they list, are out of reach.
void warn_unmapped_paths() {
  for (uint8_t i = 1; i <= g_run.system_paths.num; ++i) {
    const std::string& path = g_run.system_paths.names[i - 1];
    std::string why;
    if (!drive_is_mapped(path, &why)) warn("system path " + path + " of " + kConfigName + ": " + why);
  }
}

// No definition file in any system path: the run found no area at all.
void warn_no_definitions() {
  std::string searched;
  for (uint8_t i = 1; i <= g_run.system_paths.num; ++i) {
    const std::string& path = g_run.system_paths.names[i - 1];
    std::string host_dir;
    ResolveFailure why;
    searched += (i > 1 ? ", " : "") + (path.empty() ? std::string("(the current directory)") : path);
    if (resolve_directory(path, &host_dir, &why)) {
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
  for (uint8_t i = 1; i <= g_run.name_count; ++i) {
    if (!g_run.name_used[i - 1]) unused += (count++ > 0 ? ", " : "") + g_run.name_list[i - 1];
  }
  if (count > 0) {
    warn(std::string(count > 1 ? "area names " : "area name ") + unused + " (-l=) matched no area of any definition file");
  }
}

void build_system_paths() {
  const ConfigRecord& c = g_run.config;
  add_path(g_run.system_paths, c.progpath.str());
  add_path(g_run.system_paths, c.textpath.str());
  add_path(g_run.system_paths, c.datapath.str());
  add_path(g_run.system_paths, c.incpath.str());
  add_path(g_run.system_paths, c.mailpath.str());
  if (c.version >= 174) add_path(g_run.system_paths, c.chatpath.str());
  if (c.version >= 177) add_path(g_run.system_paths, c.alt_prog_path.str());
}

void close_outputs() {
  bool single_file = (g_run.outdev & kFile) && !g_run.ind_flag;
  if (single_file) finish_report_file(g_run, Site::kReportFileClose);
  if (g_run.outdev & kPrinter) {
    std::string ff = std::string("\f") + kLineEnd;
    if (DosError e = printer_write(g_run.lst, ff)) fatal(e, Site::kPrinterFinish, printer_failure(g_run.lst));
  }
  if (DosError e = printer_close(g_run.lst)) fatal(e, Site::kPrinterFinish, printer_failure(g_run.lst));
  if (g_run.color_screen) {
    std::string line = std::string("\\NO") + kLineEnd;
    std::string why;
    if (DosError e = screen_write(line, &why)) fatal(e, Site::kScreenFinish, "standard output: " + why);
  }
}

void run_sequence(const std::vector<std::string>& argv) {
  printer_open(g_run.lst);
  g_run.prog_name = program_name(argv.empty() ? std::string() : argv[0]);
  std::vector<std::string> params(argv.size() > 1 ? argv.begin() + 1 : argv.end(), argv.end());
  read_dosbox_drives();
  parse_command_line(params);
  read_config();
  if ((g_run.outdev & kFile) && !g_run.ind_flag) open_report_file();
  write_banner(g_run);
  read_lock_wait();
  build_system_paths();
  warn_unmapped_paths();
  uint8_t paths = g_run.system_paths.num;
  unsigned definitions = 0;
  for (g_run.i = 1; g_run.i <= paths; ++g_run.i) definitions += do_defs(g_run, g_run.system_paths.names[g_run.i - 1]);
  if (definitions == 0) warn_no_definitions();
  if (g_run.gen_global) output_report(g_run, g_run.global_report, "Global", "", "");
  close_outputs();
  warn_unused_names();
}

// Memory ran out, wherever it happens (unwinding included): the fatal line
// for error 203 is written without allocating, and the process ends there.
void out_of_memory() {
  static const char kWhat[] = ": error: memory ran out\n";
  const std::string& prog = g_run.prog_name;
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
  return cut_to_255(dot == std::string::npos ? name : name.substr(0, dot));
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
  const DriveTable* drives_before = use_drive_table(&g_run.drives);
  int code = 0;
  try {
    run_sequence(argv);
  } catch (const RunEnd& end) {
    if (end.kind == RunEnd::Kind::kFatal) {
      // What failed, in words, then the fatal line itself.
      std::string what = std::string(site_what(end.site)) + (end.detail.empty() ? "" : ": " + end.detail);
      if (!g_run.area_name.empty()) what += " (area " + g_run.area_name + ")";
      write_diagnostic(g_run.prog_name, Severity::kError, what);
      std::string line = fatal_line(end.error, end.site) + kLineEnd;
      screen_write(line);
    }
    code = end.exit_code;
  } catch (const std::bad_alloc&) {
    write_diagnostic(g_run.prog_name, Severity::kError, site_what(Site::kOutOfMemory));
    std::string line = fatal_line(kDosOutOfMemory, Site::kOutOfMemory) + kLineEnd;
    screen_write(line);
    code = kDosOutOfMemory.number;
  }
  reset_run_state();
  use_drive_table(drives_before);
  std::set_new_handler(previous);
  return code;
}

}  // namespace zorvane
