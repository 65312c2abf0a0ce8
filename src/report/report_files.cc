/*
 * Decides for each report whether it gets a file of its own, and creates that file.
 * PerReportFiles::open checks the name, creates the file whole, compares it with the board's files
 * and the run's other files, and only then claims and records it. A refusal along the way gives a
 * warning and false, while any other creation error is fatal. The two maps live in the object, so
 * reports meeting in one file are noticed only among those opened through the same PerReportFiles.
 */
#include "report/report_files.h"

#include "base/area_result.h"
#include "base/run_end.h"
#include "base/text_helpers.h"
#include "dos/console.h"
#include "os/host_paths.h"
#include "report/text_report.h"

namespace zorvane {

std::string run_file_key(const std::string& host_path) { return host_path_key(shown_host_path(host_path)); }

std::string own_file_conflict(const BoardFiles& board_files, const DosFile& file, const std::string& role) {
  // Board files are matched by the identity of the target, the run's other files by path key; the
  // first match supplies the reason.
  if (board_files.holds(file.target_identity())) return "is one of the board's own files";
  const std::string other = board_files.other_role(run_file_key(file.published_path()), role);
  return other.empty() ? std::string() : "is also the run's " + other;
}

void claim_report_file(BoardFiles& board_files, const DosFile& file, const std::string& role) {
  board_files.add_name(run_file_key(file.published_path()), role);
}

PerReportFiles::PerReportFiles(std::string ext, std::string kind, Site create_site, std::string prog_name,
                               bool history, BoardFiles& board_files, DirListings& listings)
    : ext_(std::move(ext)),
      kind_(std::move(kind)),
      create_site_(create_site),
      prog_name_(std::move(prog_name)),
      history_(history),
      board_files_(board_files),
      listings_(listings) {}

void PerReportFiles::warn(const std::string& text) const {
  write_diagnostic(prog_name_, Severity::kWarning, text);
}

void PerReportFiles::warn_no_file(const std::string& name, const std::string& why) const {
  // The global report is not an area, so its warning never mentions history.
  const bool area_history = history_ && name != kGlobalName;
  warn("area " + name + ": no " + kind_ + " written: " + why +
       (area_history ? "; the area's history is brought up to date all the same" : ""));
}

bool PerReportFiles::open(const std::string& name, DosFile& file) {
  // A name that would take its file out of the current directory, or make
  // it a device, gets none; its report still reaches the screen (and printer).
  if (const std::string no = report_file_name_problem(name); !no.empty()) {
    warn_no_file(name, no);
    return false;
  }
  const std::string file_name = cut_to_255(name + "." + ext_);
  // A report named uploads after one named UPLOADS finds the same key here and is created at the
  // first one's host path.
  const auto earlier = by_dos_name_.find(to_upper(file_name));
  DosError e = earlier != by_dos_name_.end() ? file.create_whole_host(earlier->second, &listings_)
                                             : file.create_whole(file_name, &listings_);
  if (e) {
    // A name the run does not trust (a planted link) costs that file alone.
    if (file.refused()) {
      warn_no_file(name, file.failure());
      return false;
    }
    fatal(e, create_site_, file.failure());
  }
  // This has to follow the creation, since the identity and the published path are asked of the
  // file itself; on a conflict the new file is discarded before it is claimed.
  if (const std::string no = own_file_conflict(board_files_, file, kind_); !no.empty()) {
    warn_no_file(name, file_name + " (" + shown_host_path(file.published_path()) + ") " + no);
    file.discard();
    return false;
  }
  claim_report_file(board_files_, file, kind_);
  const std::string& where = file.published_path();
  // An entry already there is left alone, so the first host path stays.
  by_dos_name_.try_emplace(to_upper(file_name), where);
  auto [at, first] = written_.try_emplace(host_path_key(where), where, name);
  if (!first) {
    warn("reports " + at->second.second + " and " + name + " both go to " + file_name + " (" +
         shown_host_path(at->second.first) + "); the later replaces the earlier");
    // Remember the latest report, so that a third one meeting here is warned about the second,
    // whose content it replaces.
    at->second.second = name;
  }
  return true;
}

}  // namespace zorvane
