#include "dos/path_resolver.h"

#include <cerrno>
#include <vector>

#include "base/text_helpers.h"
#include "os/host.h"
#include "dos/host_error.h"

namespace zorvane {
namespace {

bool is_sep(char c) { return c == '\\' || c == '/'; }

// The drive table handed over by use_drive_table (nullptr: none).
const DriveTable* drive_table = nullptr;

// The host folder of drive `letter` (upper case): its variable's, when set
// and not empty, else the drive table's. False when it has none.
bool drive_root(char letter, std::string* root) {
  if (host().get_env(std::string("ZORVANE_DRIVE_") + letter, root) && !root->empty()) return true;
  if (drive_table == nullptr) return false;
  *root = drive_table->root[static_cast<size_t>(letter - 'A')];
  return !root->empty();
}

struct Split {
  std::string root;  // host directory the components start in ("" = current)
  std::string drive;  // "C:" when the name starts with a drive, else ""
  std::vector<std::string> parts;
};

// Records why a name failed, when the caller asked.
DosError failed(ResolveFailure* why, DosError e, const std::string& host_path, const std::string& reason) {
  if (why != nullptr) {
    why->host_path = host_path;
    why->reason = reason;
  }
  return e;
}

// The directory a reason names.
std::string shown_dir(const std::string& dir) { return shown_host_path(dir.empty() ? "." : dir); }

// Components 0 to k of a name, joined as DOS writes them.
std::string dos_part(const Split& s, size_t k) {
  std::string out;
  for (size_t i = 0; i <= k && i < s.parts.size(); ++i) out += (i > 0 ? "\\" : "") + s.parts[i];
  return out;
}

// Splits a DOS name into its host root and components.
DosError split(const std::string& name, Split* out, ResolveFailure* why) {
  size_t i = 0;
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
    char letter = ascii_upper(name[0]);
    std::string root;
    if (!drive_root(letter, &root)) {
      const std::string drive = std::string("drive ") + letter + ":";
      const std::string variable = std::string("ZORVANE_DRIVE_") + letter;
      if (drive_table != nullptr && !drive_table->source.empty()) {
        // Read from a DOSBox configuration: say which, and what it mounts.
        std::string mounted;
        for (size_t d = 0; d < drive_table->root.size(); ++d) {
          if (drive_table->root[d].empty()) continue;
          mounted += (mounted.empty() ? "" : ", ") + std::string(1, static_cast<char>('A' + d)) + ":";
        }
        return failed(why, kDosPathNotFound, "",
                      drive + " is not mapped: the DOSBox configuration " + drive_table->source + " mounts " +
                          (mounted.empty() ? std::string("no drive") : "only " + mounted) + " (set " + variable +
                          ", or mount " + std::string(1, letter) + ": there)");
      }
      return failed(why, kDosPathNotFound, "",
                    drive + " is not mapped (set " + variable +
                        ", or mount it in the DOSBox configuration named by ZORVANE_DOSBOX_CONF)");
    }
    out->root = root;
    out->drive = std::string(1, letter) + ":";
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

// How far the host has confirmed a walk: a folder found in a listing taken
// earlier in the run is not checked on its own; the walk checks the folder
// it ends in instead, one stat for all of them.
struct Walk {
  bool defer = false;      // folders found in listings are left to that check
  // One such is on the path, and no host operation through it has succeeded since.
  bool unchecked = false;
};

// Finds the host entry for `part` in `dir`. Returns 0 and sets *found, or a
// host errno. The search in another case goes to `listings` when given,
// else to the run's listings. With `walk`, `part` is a folder on the way.
int lookup(const std::string& dir, const std::string& part, std::string* found, bool* no_dir,
           DirListings* listings = nullptr, Walk* walk = nullptr) {
  *no_dir = false;
  if (part == "." || part == "..") {
    *found = part;
    return 0;
  }
  if (listings == nullptr) listings = DirListings::current();
  // A folder on the way is looked for in the run's listing of its directory
  // when that is at hand and the name as spelled is not in it.
  if (walk != nullptr && listings != nullptr) {
    int e = 0;
    if (walk->defer) {
      if (listings->find_listed_folder(dir, part, &e, found)) {
        if (e == 0) walk->unchecked = true;
        return e;
      }
    } else if (listings->listed_without(dir, part)) {
      return listings->find_other_case(dir, part, found, no_dir);
    }
  }
  HostStat st;
  int e = host().stat(host_join(dir, part), &st);
  if (e == 0) {
    *found = part;
    if (walk != nullptr) walk->unchecked = false;
    return 0;
  }
  if (e != ENOENT) return e;
  // Whatever it finds was looked at on the host, through the whole path.
  e = listings != nullptr ? listings->find_other_case(dir, part, found, no_dir)
                          : DirListings::find_other_case_once(dir, part, found, no_dir);
  if (e == 0 && walk != nullptr) walk->unchecked = false;
  return e;
}

// The host path when every component is found under its own name. An exact
// entry always wins the lookup, so when this path exists it is the answer
// the walk component by component would give, found with one stat.
std::string exact_path(const Split& s, size_t parts) {
  std::string cur = s.root;
  for (size_t k = 0; k < parts; ++k) cur = host_join(cur, s.parts[k]);
  return cur;
}

// The reason a lookup of component k (in host directory `dir`) failed with `e`.
std::string lookup_reason(const Split& s, size_t k, const std::string& dir, int e, bool no_dir, bool is_file) {
  if (no_dir && k == 0 && !s.drive.empty()) {
    return "drive " + s.drive + " is mapped to " + s.root + ", which does not exist";
  }
  if (e != ENOENT) return host().error_text(e);
  if (is_file && !no_dir) return "no file " + s.parts[k] + " in " + shown_dir(dir);
  return "no directory " + dos_part(s, is_file && k > 0 ? k - 1 : k) + " under " + shown_dir(s.root);
}

// Resolves all components but the last; the last is left in *last. With
// `defer`, folders found in the run's listings are checked by one stat of
// the folder the walk ends in; when that finds nothing, or a folder on the
// way is not found, the walk is made again checking each one.
DosError resolve_dirs(const Split& s, std::string* dir, std::string* last, ResolveFailure* why,
                      DirListings* listings = nullptr, bool defer = true) {
  std::string cur = s.root;
  if (s.parts.empty()) {
    *dir = cur;
    last->clear();
    return kDosOk;
  }
  Walk walk;
  walk.defer = defer && (listings != nullptr || DirListings::current() != nullptr);
  for (size_t k = 0; k + 1 < s.parts.size(); ++k) {
    std::string found;
    bool no_dir = false;
    int e = lookup(cur, s.parts[k], &found, &no_dir, listings, &walk);
    if (e != 0) {
      if (walk.unchecked && (e == ENOENT || e == ENOTDIR)) {
        return resolve_dirs(s, dir, last, why, listings, false);
      }
      std::string reason = lookup_reason(s, k, cur, e, no_dir, false);
      return failed(why, e == ENOENT ? kDosPathNotFound : dos_error(e), host_join(cur, s.parts[k]), reason);
    }
    cur = host_join(cur, found);
  }
  if (walk.unchecked) {
    HostStat st;
    int e = host().stat(cur, &st);
    if (e == ENOENT || e == ENOTDIR) return resolve_dirs(s, dir, last, why, listings, false);
    if (e != 0) return failed(why, dos_error(e), cur, host().error_text(e));
  }
  *dir = cur;
  *last = s.parts.back();
  return kDosOk;
}

// The listings of the lookups that name none: the newest DirListings alive.
DirListings* current_listings = nullptr;

}  // namespace

DirListings::DirListings() : before_(current_listings) { current_listings = this; }

DirListings::~DirListings() {
  // Taken out of the chain of those alive, wherever it stands in it.
  DirListings** at = &current_listings;
  while (*at != nullptr && *at != this) at = &(*at)->before_;
  if (*at == this) *at = before_;
}

DirListings* DirListings::current() { return current_listings; }

bool DirListings::is_key(const std::string& dir) {
  if (dir.empty() || dir[0] != '/' || !is_absolute_host_path(dir)) return false;
  if (dir.size() == 1) return true;
  // No empty or "." component, no closing separator, and only "/" between.
  for (size_t i = 0; i < dir.size(); ++i) {
    const char c = dir[i];
    if (c != '/') {
      if (is_host_separator(c)) return false;
      continue;
    }
    if (i + 1 == dir.size() || dir[i + 1] == '/') return false;
    if (dir[i + 1] == '.' && (i + 2 == dir.size() || is_host_separator(dir[i + 2]))) return false;
  }
  return true;
}

std::string DirListings::key(const std::string& dir) {
  if (is_key(dir)) return dir;
  std::string whole = dir;
  if (!is_absolute_host_path(whole)) {
    const std::string cwd = host().current_dir();
    if (!cwd.empty()) whole = host_join(cwd, whole);
  }
  std::string out = !whole.empty() && is_host_separator(whole[0]) ? "/" : "";
  size_t at = 0;
  while (at <= whole.size()) {
    size_t end = at;
    while (end < whole.size() && !is_host_separator(whole[end])) ++end;
    const std::string part = whole.substr(at, end - at);
    if (!part.empty() && part != ".") {
      if (!out.empty() && out.back() != '/') out += '/';
      out += part;
    }
    at = end + 1;
  }
  return out;
}

size_t DirListings::FoldedHash::operator()(std::string_view name) const {
  // FNV-1a over the upper-cased bytes.
  uint64_t h = 14695981039346656037ull;
  for (char c : name) {
    h ^= static_cast<unsigned char>(ascii_upper(c));
    h *= 1099511628211ull;
  }
  return static_cast<size_t>(h);
}

bool DirListings::FoldedEqual::operator()(std::string_view a, std::string_view b) const {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  }
  return true;
}

DirListings::Listing* DirListings::known(const std::string& dir, std::string* k, int* e,
                                        std::pair<uint64_t, uint64_t>* id) {
  if (is_key(dir)) {
    if (auto it = by_path_.find(std::string_view(dir)); it != by_path_.end()) return it->second;
    *k = dir;
  } else {
    *k = key(dir);
    if (auto it = by_path_.find(*k); it != by_path_.end()) return it->second;
  }
  // Another spelling of a directory listed already (a link, "..") shares its listing.
  HostStat st;
  *e = host().stat(dir.empty() ? "." : dir, &st);
  if (*e != 0) return nullptr;
  *id = {st.device, st.inode};
  auto it = listings_.find(*id);
  if (it == listings_.end()) return nullptr;
  by_path_.emplace(*k, &it->second);
  return &it->second;
}

int DirListings::list_into(const std::string& dir, Listing* l) {
  std::vector<std::string> names;
  if (int e = host().list_dir(dir, &names)) return e;
  l->clear();
  l->reserve(names.size());
  for (std::string& n : names) l->insert(std::move(n));
  return 0;
}

bool DirListings::first_match(const Listing& l, const std::string& part, std::string* found) {
  // Names equal ignoring case share a key; the first of them in byte order wins.
  auto [at, end] = l.equal_range(std::string_view(part));
  if (at == end) return false;
  auto first = at;
  for (++at; at != end; ++at) {
    if (*at < *first) first = at;
  }
  *found = *first;
  return true;
}

int DirListings::find_other_case_once(const std::string& dir, const std::string& part, std::string* found,
                                      bool* no_dir) {
  *no_dir = false;
  Listing l;
  if (int e = list_into(dir, &l)) {
    *no_dir = e == ENOENT;
    return e;
  }
  return first_match(l, part, found) ? 0 : ENOENT;
}

int DirListings::find_other_case(const std::string& dir, const std::string& part, std::string* found, bool* no_dir) {
  *no_dir = false;
  int e = 0;
  std::pair<uint64_t, uint64_t> id;
  std::string k;
  Listing* l = known(dir, &k, &e, &id);
  if (e == 0 && l == nullptr) {
    Listing fresh;
    e = list_into(dir, &fresh);
    if (e == 0) {
      l = &(listings_[id] = std::move(fresh));
      by_path_.emplace(std::move(k), l);
      return first_match(*l, part, found) ? 0 : ENOENT;
    }
  }
  if (e != 0) {
    *no_dir = e == ENOENT;
    return e;
  }
  std::string hit;
  if (!first_match(*l, part, &hit)) return ENOENT;
  // Taken earlier in the run: another process may have removed the entry
  // since, and then the directory is listed afresh.
  HostStat st;
  int se = host().lstat(host_join(dir, hit), &st);
  if (se == ENOENT) {
    if (int le = list_into(dir, l)) {
      *no_dir = le == ENOENT;
      return le;
    }
    if (!first_match(*l, part, &hit)) return ENOENT;
  } else if (se != 0) {
    return se;
  }
  *found = hit;
  return 0;
}

DirListings::Listing* DirListings::listing_of(const std::string& path, std::string* name) {
  const std::string dir = host_folder_of(path);
  *name = path.substr(dir.size());
  int e = 0;
  std::pair<uint64_t, uint64_t> id;
  std::string k;
  return known(dir, &k, &e, &id);
}

void DirListings::added(const std::string& path) {
  std::string name;
  Listing* l = listing_of(path, &name);
  if (l == nullptr) return;
  // Once only: the run may make an entry where one of that name is already.
  auto [at, end] = l->equal_range(std::string_view(name));
  for (; at != end; ++at) {
    if (*at == name) return;
  }
  l->insert(std::move(name));
}

const DirListings::Listing* DirListings::listed_without_entry(const std::string& dir,
                                                             const std::string& part) const {
  const Listing* l = nullptr;
  if (is_key(dir)) {
    if (auto it = by_path_.find(std::string_view(dir)); it != by_path_.end()) l = it->second;
  } else if (auto it = by_path_.find(key(dir)); it != by_path_.end()) {
    l = it->second;
  }
  if (l == nullptr) return nullptr;
  auto [at, end] = l->equal_range(std::string_view(part));
  for (; at != end; ++at) {
    if (*at == part) return nullptr;
  }
  return l;
}

bool DirListings::listed_without(const std::string& dir, const std::string& part) const {
  return listed_without_entry(dir, part) != nullptr;
}

bool DirListings::find_listed_folder(const std::string& dir, const std::string& part, int* e,
                                     std::string* found) const {
  const Listing* l = listed_without_entry(dir, part);
  if (l == nullptr) return false;
  *e = first_match(*l, part, found) ? 0 : ENOENT;
  return true;
}

void DirListings::clear() {
  listings_.clear();
  by_path_.clear();
}

void DirListings::removed(const std::string& path) {
  std::string name;
  Listing* l = listing_of(path, &name);
  if (l == nullptr) return;
  auto [at, end] = l->equal_range(std::string_view(name));
  for (; at != end; ++at) {
    if (*at == name) {
      l->erase(at);
      return;
    }
  }
}

const DriveTable* use_drive_table(const DriveTable* drives) {
  const DriveTable* previous = drive_table;
  drive_table = drives;
  return previous;
}

std::string shown_host_path(const std::string& path) {
  if (path.empty() || is_absolute_host_path(path)) return path;
  std::string cwd = host().current_dir();
  if (cwd.empty()) return path;
  if (path == ".") return cwd;
  bool dot_first = path.size() >= 2 && path[0] == '.' && is_host_separator(path[1]);
  return host_join(cwd, dot_first ? path.substr(2) : path);
}

bool drive_is_mapped(const std::string& dos_name, std::string* why) {
  Split s;
  ResolveFailure failure;
  if (split(dos_name, &s, &failure)) {
    *why = failure.reason;
    return false;
  }
  return true;
}

namespace {

DosError resolve_existing_as(const std::string& dos_name, std::string* host_path, ResolveFailure* why,
                             bool own_file, DirListings* listings) {
  Split s;
  if (DosError e = split(dos_name, &s, why)) return e;
  if (!s.parts.empty()) {
    std::string full = exact_path(s, s.parts.size());
    HostStat st;
    int e = own_file ? host().lstat(full, &st) : host().stat(full, &st);
    if (e == 0 && own_file && !st.is_regular) {
      return failed(why, kDosAccessDenied, full, "is no longer the file this run wrote (a link or other entry took its place)");
    }
    if (e == 0) {
      *host_path = full;
      return kDosOk;
    }
    // Any other failure is the one the walk would meet on the same path.
    if (e != ENOENT && e != ENOTDIR) return failed(why, dos_error(e), full, host().error_text(e));
  }
  std::string dir, last;
  if (DosError e = resolve_dirs(s, &dir, &last, why, listings)) return e;
  if (last.empty()) {
    *host_path = dir.empty() ? "." : dir;
    return kDosOk;
  }
  std::string found;
  bool no_dir = false;
  int e = lookup(dir, last, &found, &no_dir, listings);
  if (e != 0) {
    std::string reason = lookup_reason(s, s.parts.size() - 1, dir, e, no_dir, true);
    DosError d = e == ENOENT ? kDosFileNotFound : e == ENOTDIR ? kDosPathNotFound : dos_error(e);
    return failed(why, d, host_join(dir, last), reason);
  }
  *host_path = host_join(dir, found);
  return kDosOk;
}

}  // namespace

DosError resolve_existing(const std::string& dos_name, std::string* host_path, ResolveFailure* why,
                          DirListings* listings) {
  return resolve_existing_as(dos_name, host_path, why, false, listings);
}

DosError resolve_own_file(const std::string& dos_name, std::string* host_path, ResolveFailure* why,
                          DirListings* listings) {
  return resolve_existing_as(dos_name, host_path, why, true, listings);
}

DosError resolve_for_create(const std::string& dos_name, std::string* host_path, bool* exists, ResolveFailure* why,
                            DirListings* listings) {
  *exists = false;
  Split s;
  if (DosError e = split(dos_name, &s, why)) return e;
  // A name ending in a separator names a directory, which cannot be created as a file.
  if (s.parts.empty() || dos_name.back() == '\\' || dos_name.back() == '/') {
    return failed(why, kDosPathNotFound, exact_path(s, s.parts.size()), "names a directory, not a file");
  }
  std::string full = exact_path(s, s.parts.size());
  HostStat st;
  int fe = host().stat(full, &st);
  if (fe == 0) {
    *exists = true;
    *host_path = full;
    return kDosOk;
  }
  if (fe != ENOENT && fe != ENOTDIR) return failed(why, dos_error(fe), full, host().error_text(fe));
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
      if (pe != 0 && pe != ENOENT && pe != ENOTDIR) return failed(why, dos_error(pe), parent, host().error_text(pe));
      if (pe == 0) {
        dir = parent;
        last = s.parts.back();
        dir_exact = true;
      }
    }
  }
  if (!dir_exact) {
    if (DosError e = resolve_dirs(s, &dir, &last, why, listings)) return e;
  }
  std::string found;
  bool no_dir = false;
  int e = 0;
  if (listings == nullptr) listings = DirListings::current();
  if (!dir_exact) {
    e = lookup(dir, last, &found, &no_dir, listings);
  } else if (listings != nullptr) {
    e = listings->find_other_case(dir, last, &found, &no_dir);
  } else {
    e = DirListings::find_other_case_once(dir, last, &found, &no_dir);
  }
  if (e == 0) {
    *exists = true;
    *host_path = host_join(dir, found);
    return kDosOk;
  }
  if (e == ENOENT) {
    *host_path = host_join(dir, last);
    return kDosOk;
  }
  return failed(why, e == ENOTDIR ? kDosPathNotFound : dos_error(e), host_join(dir, last), host().error_text(e));
}

DosError resolve_directory(const std::string& dos_dir, std::string* host_path, ResolveFailure* why) {
  std::string p;
  if (DosError e = resolve_existing(dos_dir, &p, why)) {
    if (e == kDosFileNotFound && why != nullptr) {
      why->reason = "no directory " + dos_dir + (why->host_path.empty() ? "" : " (" + why->host_path + ")");
    }
    return e == kDosFileNotFound ? kDosPathNotFound : e;
  }
  *host_path = p;
  return kDosOk;
}

}  // namespace zorvane
