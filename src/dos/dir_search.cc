#include "dos/dir_search.h"

#include <algorithm>
#include <utility>

#include "base/text_helpers.h"
#include "os/host.h"
#include "dos/path_resolver.h"

namespace zorvane {
namespace {

// Glob match of pattern[p..] against name[n..]; "*" takes any run, "?" one character.
bool glob(const std::string& pattern, size_t p, const std::string& name, size_t n) {
  // Iterative with one backtrack point: the last "*" seen.
  size_t star = std::string::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || ascii_upper(pattern[p]) == ascii_upper(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string::npos) {
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// The attribute byte DOS would show for a host entry; false when the entry
// is nothing DOS could list (a dangling link, a socket, a fifo, a device).
bool entry_attr(const std::string& host_path, const std::string& name, uint16_t* attr) {
  HostStat st;
  if (host().stat(host_path, &st) != 0) return false;
  if (!st.is_dir && !st.is_regular) return false;
  uint16_t a = 0;
  if (st.is_dir) a |= kAttrDirectory;
  if (st.is_regular) a |= kAttrArchive;
  if (!st.owner_writable) a |= kAttrReadOnly;
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") a |= kAttrHidden;
  *attr = a;
  return true;
}

}  // namespace

bool mask_matches(const std::string& pattern, const std::string& name) {
  if (glob(pattern, 0, name, 0)) return true;
  // "NAME.*" also stands for "NAME" with no extension at all.
  if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
      name.find('.') == std::string::npos) {
    return glob(pattern.substr(0, pattern.size() - 2), 0, name, 0);
  }
  return false;
}

void dir_search(const std::string& mask, uint16_t search_attr, std::vector<SearchEntry>* found) {
  found->clear();
  size_t cut = mask.find_last_of("\\/");
  std::string dir_part, pattern;
  if (cut != std::string::npos) {
    dir_part = mask.substr(0, cut + 1);
    pattern = mask.substr(cut + 1);
  } else if (mask.size() >= 2 && mask[1] == ':') {
    dir_part = mask.substr(0, 2);
    pattern = mask.substr(2);
  } else {
    pattern = mask;
  }

  std::string dir;
  if (resolve_directory(dir_part, &dir)) return;
  std::vector<std::string> names;
  if (host().list_dir(dir, &names) != 0) return;
  // DOS lists a directory's own "." and ".." entries too.
  names.push_back(".");
  names.push_back("..");

  // Sorted by reported name, then by host name, so that a listing does not
  // depend on the host's order.
  std::vector<std::pair<std::string, std::string>> matched;  // reported name, host name
  for (const std::string& n : names) {
    if (mask_matches(pattern, n)) matched.emplace_back(to_upper(n), n);
  }
  std::sort(matched.begin(), matched.end());

  constexpr uint16_t kChosen = kAttrHidden | kAttrSystem | kAttrDirectory;
  for (const auto& [reported, host_name] : matched) {
    uint16_t attr = 0;
    if (!entry_attr(host_join(dir, host_name), host_name, &attr)) continue;
    if ((attr & kChosen & ~search_attr) != 0) continue;
    found->push_back(SearchEntry{reported, attr});
  }
}

}  // namespace zorvane
