#include "driver/run.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/area_result.h"
#include "base/board_files.h"
#include "base/config_record.h"
#include "base/dos_error.h"
#include "base/run_end.h"
#include "base/text_helpers.h"
#include "discovery/definitions.h"
#include "discovery/system_paths.h"
#include "dos/board_lock.h"
#include "dos/console.h"
#include "dos/path_resolver.h"
#include "dos/publisher.h"
#include "driver/config.h"
#include "driver/dosbox_conf.h"
#include "driver/options.h"
#include "driver/sinks.h"
#include "os/temporaries.h"
#include "report/output.h"
#include "report/sink.h"
#include "stats/area_scan.h"

namespace zorvane {
namespace {

// The program's name, for the fatal paths that cannot reach the run's values
// (memory running out); set once at the start of each run.
std::string g_prog_name;

// The resolver consults the run's drive table for the length of the run.
class ScopedDriveTable {
 public:
  explicit ScopedDriveTable(const DriveTable* drives) : before_(use_drive_table(drives)) {}
  ~ScopedDriveTable() { use_drive_table(before_); }
  ScopedDriveTable(const ScopedDriveTable&) = delete;
  ScopedDriveTable& operator=(const ScopedDriveTable&) = delete;

 private:
  const DriveTable* before_;
};

void warn(const std::string& prog, const std::string& text) { write_diagnostic(prog, Severity::kWarning, text); }

// ZORVANE_DOSBOX_CONF: the drives a DOSBox configuration mounts, read
// before anything of the board, so that every DOS name meets them. A file
// that cannot be read ends the run there, with nothing on standard output.
void read_dosbox_drives(const std::string& prog, DriveTable* drives) {
  std::string path;
  if (!host().get_env("ZORVANE_DOSBOX_CONF", &path) || path.empty()) return;
  std::vector<std::string> warnings;
  std::string why;
  bool read = read_dosbox_conf(path, drives, &warnings, &why);
  drives->source = shown_host_path(path);
  for (const std::string& w : warnings) warn(prog, w);
  if (!read) {
    write_diagnostic(prog, Severity::kError, why + "; ZORVANE_DOSBOX_CONF names it");
    early_end();
  }
}

// --directory=: each folder becomes the current one in turn, before anything
// of the board is read; one that cannot be entered ends the run there.
void enter_directories(const std::string& prog, const std::vector<std::string>& dirs) {
  for (const std::string& dir : dirs) {
    if (dir.empty()) continue;  // refused with the usage text by the parse
    if (int e = host().change_dir(dir)) {
      write_diagnostic(prog, Severity::kError,
                       "cannot enter the folder " + shown_host_path(dir) + " (--directory=): " + host().error_text(e));
      early_end();
    }
  }
}

// ZORVANE_LOCK_WAIT: seconds a history run waits for another run's lock.
unsigned read_lock_wait(const std::string& prog, unsigned seconds_by_default) {
  std::string value;
  if (!host().get_env("ZORVANE_LOCK_WAIT", &value)) return seconds_by_default;
  char* end = nullptr;
  unsigned long seconds = std::strtoul(value.c_str(), &end, 10);
  if (value.empty() || *end != '\0' || seconds > 86400) {
    warn(prog, "ZORVANE_LOCK_WAIT=" + value + " is not a number of seconds from 0 to 86400; waiting " +
                   std::to_string(seconds_by_default) + " s");
    return seconds_by_default;
  }
  return static_cast<unsigned>(seconds);
}

// The board's system directories, in the order they are searched.
PathList system_paths(const ConfigRecord& c) {
  PathList paths;
  add_path(paths, c.progpath.str());
  add_path(paths, c.textpath.str());
  add_path(paths, c.datapath.str());
  add_path(paths, c.incpath.str());
  add_path(paths, c.mailpath.str());
  if (c.version >= 174) add_path(paths, c.chatpath.str());
  if (c.version >= 177) add_path(paths, c.alt_prog_path.str());
  return paths;
}

// A system path on a drive that has no host directory: its definition
// files, and every area they list, are out of reach.
void warn_unmapped_paths(const std::string& prog, const PathList& paths) {
  for (uint8_t i = 1; i <= paths.num; ++i) {
    const std::string& path = paths.names[i - 1];
    std::string why;
    if (!drive_is_mapped(path, &why)) warn(prog, "system path " + path + " of " + kConfigName + ": " + why);
  }
}

// The system paths as a diagnostic lists them, each with its host folder
// (or why it has none).
std::string searched_paths(const PathList& paths) {
  std::string searched;
  for (uint8_t i = 1; i <= paths.num; ++i) {
    const std::string& path = paths.names[i - 1];
    std::string host_dir;
    ResolveFailure why;
    searched += (i > 1 ? ", " : "") + (path.empty() ? std::string("(the current directory)") : path);
    if (resolve_directory(path, &host_dir, &why)) {
      searched += " (" + why.reason + ")";
    } else {
      searched += " (" + shown_host_path(host_dir) + ")";
    }
  }
  return searched;
}

// Why a run that scanned no area has failed ("" when it scanned one, or when
// its definition files list no area at all: a new board, only warned of).
std::string why_nothing_was_scanned(const std::string& prog, const PathList& paths, unsigned definitions,
                                    unsigned listed, unsigned scanned, const BoardScan& scan) {
  if (scanned > 0) return std::string();
  if (definitions == 0) {
    return "no FILE*.DEF definition file in any system path, so no area was scanned; searched: " +
           searched_paths(paths);
  }
  if (listed == 0) {
    warn(prog, "the definition files list no area, so no area was scanned; searched: " + searched_paths(paths));
    return std::string();
  }
  const std::vector<bool>& used = scan.names_used();
  if (!used.empty() && std::find(used.begin(), used.end(), true) == used.end()) {
    return "no area of any definition file is named by -l=, so no area was scanned";
  }
  return "every area the definition files list was skipped (see the warnings above), so no area was scanned; "
         "searched: " + searched_paths(paths);
}

// Names given with -l= that no definition file lists, in one line.
void warn_unused_names(const std::string& prog, const BoardScan& scan) {
  std::string unused;
  int count = 0;
  const std::vector<std::string>& names = scan.settings().names;
  for (size_t i = 0; i < names.size(); ++i) {
    if (!scan.names_used()[i]) unused += (count++ > 0 ? ", " : "") + names[i];
  }
  if (count > 0) {
    warn(prog, std::string(count > 1 ? "area names " : "area name ") + unused +
                   " (-l=) matched no area of any definition file");
  }
}

ScanSettings scan_settings(const Options& o, const std::string& prog) {
  ScanSettings s;
  s.count = o.count;
  s.area_tables = o.area_reports;
  s.all_time = o.all_time;
  s.global_table = o.global_report;
  s.names = o.names;
  s.exclude_files = o.exclude_files;
  s.exclude_areas = o.exclude_areas;
  s.min_downloads = o.min_downloads;
  s.prog_name = prog;
  return s;
}

// Everything of one run, from its parameters to its last line: the scan
// of each area, handed to the sinks right after it, then the global result.
void run_sequence(const std::vector<std::string>& argv) {
  const std::string prog = program_name(argv.empty() ? std::string() : argv[0]);
  g_prog_name = prog;
  std::vector<std::string> params(argv.size() > 1 ? argv.begin() + 1 : argv.end(), argv.end());
  if (answer_help_or_version(params, prog)) return;
  enter_directories(prog, directories_given(params));
  DriveTable drives;
  ScopedDriveTable drive_scope(&drives);
  read_dosbox_drives(prog, &drives);
  const Options options = parse_command_line(params, prog);

  BoardFiles board_files;
  // The listings of the directories report files and successors are made
  // in, each taken once a run. Before the sinks, which tell them of their
  // temporaries as they go.
  DirListings listings;
  ScanSettings settings = scan_settings(options, prog);
  settings.lock_wait = read_lock_wait(prog, settings.lock_wait);
  // The board's lock outlives the publisher: it is held until every file is in place.
  BoardLock board_lock;
  Publisher publisher(settings.lock_wait);
  // The files read before the board (list files, the DOSBox configuration)
  // are the run's own too: no report file may replace them.
  for (const FileIdentity& id : options.list_files) board_files.add(id);
  if (!drives.source.empty()) board_files.add(drives.source_identity);
  std::string config_host_path;
  const ConfigRecord config = read_config(options.config_path, prog, board_files, &config_host_path);

  std::vector<std::unique_ptr<ReportSink>> sinks =
      make_sinks(SinkContext{options, config, prog, board_files, listings, publisher});
  for (auto& sink : sinks) sink->begin_run();

  const PathList paths = system_paths(config);
  warn_unmapped_paths(prog, paths);

  // The scan and the area's result hold ranking tables of some kilobytes:
  // on the heap, where running short of memory is error 203, not a stack
  // that cannot grow.
  // A history run holds the board from before its first .DIR is read.
  if (!settings.all_time) board_lock.take(config_host_path, settings.lock_wait, prog);
  const auto scan_owner = std::make_unique<BoardScan>(std::move(settings), board_files, listings, publisher);
  BoardScan& scan = *scan_owner;
  const auto result_owner = std::make_unique<AreaResult>();
  AreaResult& result = *result_owner;
  unsigned listed = 0, scanned = 0;
  auto visit = [&](const AreaDef& area) {
    ++listed;
    try {
      if (!scan.scan(area, &result)) return;
      ++scanned;
      if (options.area_reports && !result.excluded) {
        for (auto& sink : sinks) sink->area(result);
      }
    } catch (RunEnd& end) {
      if (end.area.empty()) end.area = area.name;
      throw;
    }
  };
  unsigned definitions = 0;
  for (uint8_t i = 1; i <= paths.num; ++i) definitions += read_definitions(paths.names[i - 1], board_files, visit);
  // A run that scanned no area has failed: its screen output is as ever,
  // but no file is put in place, so that yesterday's bulletins stay.
  const std::string failed = why_nothing_was_scanned(prog, paths, definitions, listed, scanned, scan);
  if (!failed.empty()) publisher.withhold();
  if (options.global_report) {
    for (auto& sink : sinks) sink->global(scan.global_result());
  }
  for (auto& sink : sinks) sink->finish();
  warn_unused_names(prog, scan);
  if (!failed.empty()) {
    write_diagnostic(prog, Severity::kError, failed + "; no report file was replaced");
    early_end();
  }
  // Nothing of the run can fail any more: every file is put in place.
  publisher.commit(prog, board_files);
}

// Memory ran out, wherever it happens (unwinding included): the fatal line
// for error 203 is written without allocating, and the process ends there.
void out_of_memory() {
  static const char kWhat[] = ": error: memory ran out\n";
  const std::string& prog = g_prog_name;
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
  // Memory running out ends the process in out_of_memory, never as an
  // exception, so the one exception a run ends with is RunEnd.
  std::new_handler previous = std::set_new_handler(out_of_memory);
  forget_temporaries();
  g_prog_name = program_name(argv.empty() ? std::string() : argv[0]);
  int code = 0;
  try {
    run_sequence(argv);
  } catch (const RunEnd& end) {
    if (end.kind == RunEnd::Kind::kFatal) {
      // What failed, in words, then the fatal line itself.
      std::string what = std::string(site_what(end.site)) + (end.detail.empty() ? "" : ": " + end.detail);
      if (!end.area.empty()) what += " (area " + end.area + ")";
      write_diagnostic(g_prog_name, Severity::kError, what);
      std::string line = fatal_line(end.error, end.site) + kLineEnd;
      screen_write(line);
    }
    code = end.exit_code;
  }
  std::set_new_handler(previous);
  return code;
}

}  // namespace zorvane
