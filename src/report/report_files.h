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

class PerReportFiles {
 public:
  // `kind` names the files in warnings ("report file", "ANSI report file");
  // a failure to create one that is not a refusal is fatal at `create_site`.
  PerReportFiles(std::string ext, std::string kind, Site create_site, std::string prog_name,
                 const BoardFiles& board_files, DirListings& listings);

  // Creates the file of report `name` as `file`; false, with a warning,
  // when the report gets none.
  bool open(const std::string& name, DosFile& file);

 private:
  void warn(const std::string& text) const;

  std::string ext_;
  std::string kind_;
  Site create_site_;
  std::string prog_name_;
  const BoardFiles& board_files_;
  DirListings& listings_;
  // Each file written so far, keyed as the host's file system tells paths
  // apart (host_path_key): its host path as first written and the report it
  // holds, so that two reports meeting in one file are named.
  std::map<std::string, std::pair<std::string, std::string>> written_;
};

}  // namespace zorvane

#endif  // ZORVANE_REPORT_REPORT_FILES_H_
