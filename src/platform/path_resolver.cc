#include "platform/path_resolver.h"

#include <cerrno>
#include <vector>

#include "base/text_helpers.h"
#include "platform/host.h"
#include "platform/host_error.h"

namespace zorvane {
namespace {

bool is_sep(char c) { return c == '\\' || c == '/'; }


struct Split {
  std::string root;  // host directory the components start in ("" = current)
  std::vector<std::string> parts;
};

// Splits a DOS name into its host root and components.
DosError split(const std::string& name, Split* out) {
  size_t i = 0;
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
    char letter = ascii_upper(name[0]);
    std::string root;
    if (!host().get_env(std::string("ZORVANE_DRIVE_") + letter, &root) || root.empty()) {
      return kDosPathNotFound;
    }
    out->root = root;
    i = 2;
  } else if (!name.empty() && is_sep(name[0])) {
    out->root.assign(1, '/');
  }
  std::string part;
  for (; i <= name.size(); ++i) {
    if (i == name.size() || is_sep(name[i])) {
      if (!part.empty()) out->parts.push_back(part);
      part.clear();
    } else {
      part += name[i];
    }
  }
  if (!out->parts.empty()) {
    std::string& last = out->parts.back();
    if (last != "." && last != ".." && last.back() == '.') last.pop_back();
    if (last.empty()) out->parts.pop_back();
  }
  return kDosOk;
}

// Searches the listing of `dir` for an entry equal to `part` ignoring case,
// the first in byte order. Returns 0 and sets *found, or a host errno.
int lookup_other_case(const std::string& dir, const std::string& part, std::string* found) {
  std::vector<std::string> names;
  int le = host().list_dir(dir, &names);
  if (le != 0) return le == ENOENT ? ENOENT : le;
  bool any = false;
  for (const std::string& n : names) {
    if (equal_ignoring_case(n, part) && (!any || n < *found)) {
      *found = n;
      any = true;
    }
  }
  return any ? 0 : ENOENT;
}

// Finds the host entry for `part` in `dir`. Returns 0 and sets *found, or a host errno.
int lookup(const std::string& dir, const std::string& part, std::string* found) {
  if (part == "." || part == "..") {
    *found = part;
    return 0;
  }
  HostStat st;
  int e = host().stat(host_join(dir, part), &st);
  if (e == 0) {
    *found = part;
    return 0;
  }
  if (e != ENOENT) return e;
  return lookup_other_case(dir, part, found);
}

// The host path when every component is found under its own name. An exact
// entry always wins the lookup, so when this path exists it is the answer
// the walk component by component would give, found with one stat.
std::string exact_path(const Split& s, size_t parts) {
  std::string cur = s.root;
  for (size_t k = 0; k < parts; ++k) cur = host_join(cur, s.parts[k]);
  return cur;
}

// Resolves all components but the last; the last is left in *last.
DosError resolve_dirs(const Split& s, std::string* dir, std::string* last) {
  std::string cur = s.root;
  if (s.parts.empty()) {
    *dir = cur;
    last->clear();
    return kDosOk;
  }
  for (size_t k = 0; k + 1 < s.parts.size(); ++k) {
    std::string found;
    int e = lookup(cur, s.parts[k], &found);
    if (e == ENOENT) return kDosPathNotFound;
    if (e != 0) return dos_error(e);
    cur = host_join(cur, found);
  }
  *dir = cur;
  *last = s.parts.back();
  return kDosOk;
}

}  // namespace

std::string host_join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

DosError resolve_existing(const std::string& dos_name, std::string* host_path) {
  Split s;
  if (DosError e = split(dos_name, &s)) return e;
  if (!s.parts.empty()) {
    std::string full = exact_path(s, s.parts.size());
    HostStat st;
    int e = host().stat(full, &st);
    if (e == 0) {
      *host_path = full;
      return kDosOk;
    }
    // Any other failure is the one the walk would meet on the same path.
    if (e != ENOENT && e != ENOTDIR) return dos_error(e);
  }
  std::string dir, last;
  if (DosError e = resolve_dirs(s, &dir, &last)) return e;
  if (last.empty()) {
    *host_path = dir.empty() ? "." : dir;
    return kDosOk;
  }
  std::string found;
  int e = lookup(dir, last, &found);
  if (e == ENOENT) return kDosFileNotFound;
  if (e == ENOTDIR) return kDosPathNotFound;
  if (e != 0) return dos_error(e);
  *host_path = host_join(dir, found);
  return kDosOk;
}

DosError resolve_for_create(const std::string& dos_name, std::string* host_path, bool* exists) {
  *exists = false;
  Split s;
  if (DosError e = split(dos_name, &s)) return e;
  // A name ending in a separator names a directory, which cannot be created as a file.
  if (s.parts.empty() || is_sep(dos_name.back())) return kDosPathNotFound;
  std::string full = exact_path(s, s.parts.size());
  HostStat st;
  int fe = host().stat(full, &st);
  if (fe == 0) {
    *exists = true;
    *host_path = full;
    return kDosOk;
  }
  if (fe != ENOENT && fe != ENOTDIR) return dos_error(fe);
  // The usual new file: its directory exists under its own name, so only
  // the directory's listing is left to search for the name in another case.
  std::string dir, last;
  bool dir_exact = false;
  if (fe == ENOENT && s.parts.back() != "." && s.parts.back() != "..") {
    if (s.parts.size() == 1) {
      // A name in the starting directory (a report file in the current one).
      dir = s.root;
      last = s.parts.back();
      dir_exact = true;
    } else {
      std::string parent = exact_path(s, s.parts.size() - 1);
      int pe = host().stat(parent, &st);
      if (pe != 0 && pe != ENOENT && pe != ENOTDIR) return dos_error(pe);
      if (pe == 0) {
        dir = parent;
        last = s.parts.back();
        dir_exact = true;
      }
    }
  }
  if (!dir_exact) {
    if (DosError e = resolve_dirs(s, &dir, &last)) return e;
  }
  std::string found;
  int e = dir_exact ? lookup_other_case(dir, last, &found) : lookup(dir, last, &found);
  if (e == 0) {
    *exists = true;
    *host_path = host_join(dir, found);
    return kDosOk;
  }
  if (e == ENOENT) {
    *host_path = host_join(dir, last);
    return kDosOk;
  }
  return e == ENOTDIR ? kDosPathNotFound : dos_error(e);
}

DosError resolve_directory(const std::string& dos_dir, std::string* host_path) {
  std::string p;
  if (DosError e = resolve_existing(dos_dir, &p)) return e == kDosFileNotFound ? kDosPathNotFound : e;
  *host_path = p;
  return kDosOk;
}

}  // namespace zorvane
