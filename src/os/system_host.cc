/*
 * Each public path operation is a gate before its do_ counterpart: a refused path returns
 * plain_error(ENOENT) without the do_ call, and any other result is passed back unchanged.
 */
#include "os/system_host.h"

#include "os/host_paths.h"

namespace zorvane {
namespace {

// The empty path names no file on any system (POSIX's calls say ENOENT).
bool unusable(const std::string& path) { return path.empty() || names_nothing(path); }

}  // namespace

int SystemHost::open_read(const std::string& path, int* fd) {
  return unusable(path) ? plain_error(ENOENT) : do_open_read(path, fd);
}

int SystemHost::open_write(const std::string& path, WriteMode mode, int* fd) {
  return unusable(path) ? plain_error(ENOENT) : do_open_write(path, mode, fd);
}

int SystemHost::stat(const std::string& path, HostStat* st) {
  return unusable(path) ? plain_error(ENOENT) : do_stat(path, st);
}

int SystemHost::lstat(const std::string& path, HostStat* st) {
  return unusable(path) ? plain_error(ENOENT) : do_lstat(path, st);
}

int SystemHost::real_path(const std::string& path, std::string* resolved) {
  return unusable(path) ? plain_error(ENOENT) : do_real_path(path, resolved);
}

int SystemHost::read_link(const std::string& path, std::string* target) {
  return unusable(path) ? plain_error(ENOENT) : do_read_link(path, target);
}

int SystemHost::list_dir(const std::string& path, std::vector<std::string>* names) {
  // Cleared before the path is tested, so a refused path leaves no names from an earlier listing;
  // PosixHost's do_list_dir only appends, and may have added some names when it fails.
  names->clear();
  // Not unusable(), which would refuse "" before it could become "." below.
  if (names_nothing(path)) return plain_error(ENOENT);
  return do_list_dir(path.empty() ? std::string(".") : path, names);
}

int SystemHost::rename(const std::string& from, const std::string& to) {
  // Both paths are tested first, so a bad `to` leaves `from` untouched.
  return unusable(from) || unusable(to) ? plain_error(ENOENT) : do_rename(from, to);
}

int SystemHost::unlink(const std::string& path) {
  return unusable(path) ? plain_error(ENOENT) : do_unlink(path);
}

int SystemHost::change_dir(const std::string& path) {
  // Unlike in list_dir, "" is ENOENT here.
  return unusable(path) ? plain_error(ENOENT) : do_change_dir(path);
}

}  // namespace zorvane
