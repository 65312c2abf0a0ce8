// The files a sink writes one to a report, NAME.EXT in the current folder
// (-e=, --ansi=): which names get none, the board-file guard, and the
// warning when two reports meet in one file, the same for each kind.
#ifndef ZORVANE_REPORT_REPORT_FILES_H_
#define ZORVANE_REPORT_REPORT_FILES_H_

#include <map>
#include <string>
#include <utility>

#include "base/board_files.h"
#include "base/sites.h"
#include "dos/dos_file.h"
#include "dos/path_resolver.h"

namespace zorvane {

// What keeps `file`, just created whole, from being a report file of kind
// `role` ("report file", "JSON document", ...): "" when nothing, else why
// ("is one of the board's own files", "is also the run's JSON document"),
// since no file the run reads or writes may be written over by another.
std::string own_file_conflict(const BoardFiles& board_files, const DosFile& file, const std::string& role);
// Notes `file` as the run's report file of kind `role`.
void claim_report_file(BoardFiles& board_files, const DosFile& file, const std::string& role);
// The key of a host path among the run's files (made whole, as the host compares paths).
std::string run_file_key(const std::string& host_path);

class PerReportFiles {
 public:
  // `kind` names the files in warnings ("report file", "ANSI report file");
  // a failure to create one that is not a refusal is fatal at `create_site`.
  // `history`: an area's history is kept up to date whether or not its
  // report gets a file, and a warning of a file not written says so.
  PerReportFiles(std::string ext, std::string kind, Site create_site, std::string prog_name, bool history,
                 BoardFiles& board_files, DirListings& listings);

  // Creates the file of report `name` as `file`; false, with a warning,
  // when the report gets none.
  bool open(const std::string& name, DosFile& file);

 private:
  void warn(const std::string& text) const;
  // The same for a report that gets no file, `name` its report's.
  void warn_no_file(const std::string& name, const std::string& why) const;

  std::string ext_;
  std::string kind_;
  Site create_site_;
  std::string prog_name_;
  bool history_;
  BoardFiles& board_files_;
  DirListings& listings_;
  // Each file written so far, keyed as the host's file system tells paths
  // apart (host_path_key): its host path as first written and the report it
  // holds, so that two reports meeting in one file are named.
  std::map<std::string, std::pair<std::string, std::string>> written_;
  // The host path of each file written so far by its DOS name upper-cased:
  // a file still to be put in place counts as there for a later report's
  // name in another case.
  std::map<std::string, std::string> by_dos_name_;
};

}  // namespace zorvane

#endif  // ZORVANE_REPORT_REPORT_FILES_H_
