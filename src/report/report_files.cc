#include "report/report_files.h"

#include "base/run_end.h"
#include "base/text_helpers.h"
#include "dos/console.h"
#include "report/text_report.h"

namespace zorvane {

PerReportFiles::PerReportFiles(std::string ext, std::string kind, Site create_site, std::string prog_name,
                               const BoardFiles& board_files, DirListings& listings)
    : ext_(std::move(ext)),
      kind_(std::move(kind)),
      create_site_(create_site),
      prog_name_(std::move(prog_name)),
      board_files_(board_files),
      listings_(listings) {}

void PerReportFiles::warn(const std::string& text) const {
  write_diagnostic(prog_name_, Severity::kWarning, text);
}

bool PerReportFiles::open(const std::string& name, DosFile& file) {
  // A name that would take its file out of the current directory, or make
  // it a device, gets none; its report still reaches the screen (and printer).
  if (const std::string no = report_file_name_problem(name); !no.empty()) {
    warn("area " + name + ": no " + kind_ + " written: " + no);
    return false;
  }
  const std::string file_name = cut_to_255(name + "." + ext_);
  if (DosError e = file.create_whole(file_name, &listings_)) {
    // A name the run does not trust (a planted link) costs that file alone.
    if (file.refused()) {
      warn("area " + name + ": no " + kind_ + " written: " + file.failure());
      return false;
    }
    fatal(e, create_site_, file.failure());
  }
  if (board_files_.holds(file.target_identity())) {
    warn("area " + name + ": no " + kind_ + " written: " + file_name + " (" + shown_host_path(file.published_path()) +
         ") is one of the board's own files");
    file.discard();
    return false;
  }
  const std::string& where = file.published_path();
  auto [at, first] = written_.try_emplace(host_path_key(where), where, name);
  if (!first) {
    warn("reports " + at->second.second + " and " + name + " both go to " + file_name + " (" +
         shown_host_path(at->second.first) + "); the later replaces the earlier");
    at->second.second = name;
  }
  return true;
}

}  // namespace zorvane
