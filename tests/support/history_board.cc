/*
 * Builds a directory tree for history runs in a temporary folder and deletes it with the object.
 * The constructor writes the configuration, the definition file and each area's .DIR once, then
 * calls reset(), which can be called again to return the area folders to their starting state.
 * old_dls() and new_dls() compute history contents from the old records and from the active files.
 */
#include "tests/support/history_board.h"

#ifndef _WIN32
#include <unistd.h>
#endif

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "tests/support/testkit.h"

namespace zorvane::testkit {

namespace fs = std::filesystem;

std::string fast_temp_parent() {
#ifndef _WIN32
  std::error_code ec;
  if (fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
#endif
  return temp_parent();
}

HistoryBoard::HistoryBoard(std::vector<HistoryArea> areas, const std::string& sysname)
    : areas_(std::move(areas)) {
  root_ = make_temp_dir(fast_temp_parent(), "zorvane-board-");
  ConfigSpec config;
  config.sysname = sysname;
  config.progpath = "C:\\SL\\";
  write_file(root_ + "/CONFIG.BBS", config_bytes(config));
  std::vector<std::string> lines;
  for (const HistoryArea& a : areas_)
    lines.push_back(a.name + ";" + a.name + " files;C:\\FILES\\" + a.name + "\\");
  write_file(def_file(), crlf_lines(lines));
  for (size_t a = 0; a < areas_.size(); ++a) write_file(dir_path(a), dir_bytes(areas_[a].files));
  reset();
}

HistoryBoard::~HistoryBoard() {
  std::error_code ec;
  fs::remove_all(root_, ec);
}

std::string HistoryBoard::folder(size_t a) const { return root_ + "/FILES/" + areas_[a].name; }
std::string HistoryBoard::dir_path(size_t a) const {
  return folder(a) + "/" + areas_[a].name + ".DIR";
}
std::string HistoryBoard::dls_path(size_t a) const {
  return folder(a) + "/" + areas_[a].name + ".DLS";
}
std::string HistoryBoard::successor_path(size_t a) const {
  return folder(a) + "/" + areas_[a].name + ".$$$";
}

std::string HistoryBoard::old_dls(size_t a) const {
  return areas_[a].has_old ? dls_bytes(areas_[a].old) : std::string();
}

// Inactive files get no record: of active A, inactive B and active C, only A and C are written, in
// that order.
std::string HistoryBoard::new_dls(size_t a) const {
  std::vector<SaveSpec> records;
  for (const FileSpec& f : areas_[a].files) {
    if (f.active) records.push_back({f.name, f.times});
  }
  return dls_bytes(records);
}

void HistoryBoard::reset() const {
  for (size_t a = 0; a < areas_.size(); ++a) {
    for (const std::string& name : list_dir(folder(a))) {
      // Everything but the .DIR goes, a successor left by a run included, so an area without old
      // history ends up with no history file.
      if (name != areas_[a].name + ".DIR") fs::remove_all(folder(a) + "/" + name);
    }
    if (areas_[a].has_old) {
      write_file(dls_path(a), old_dls(a));
      // Set after the write, which would itself stamp the file with the current time.
      set_mtime(dls_path(a), 1993, 11, 7);
    }
  }
}

}  // namespace zorvane::testkit
