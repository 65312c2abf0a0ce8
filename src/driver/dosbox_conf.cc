#include "driver/dosbox_conf.h"

#include <array>
#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

#include "os/host.h"
#include "os/host_paths.h"

namespace zorvane {
namespace {

// A configuration is a few kilobytes; more than this is some other file.
constexpr size_t kMaxBytes = 1u << 20;

// The sections DOSBox 0.74 knows; a header naming another one is passed over.
const char* const kSections[] = {"sdl",    "dosbox",   "render", "cpu",     "mixer",
                                 "midi",   "sblaster", "gus",    "speaker", "joystick",
                                 "serial", "dos",      "ipx",    "autoexec"};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
std::string lower(std::string s) {
  for (char& c : s) c = lower(c);
  return s;
}
bool same_ignoring_case(const std::string& a, const std::string& b) { return lower(a) == lower(b); }

// DOSBox's trim: blanks, tabs, CR, LF and form feeds at both ends.
std::string trim(const std::string& s) {
  const char* blanks = " \r\t\f\n";
  size_t first = s.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// The line without its redirections, as DOSBox's shell takes them out
// before the command sees its arguments: "> FILE", ">> FILE" and "< FILE"
// outside quotes go, and a "|" ends the command.
std::string without_redirections(const std::string& s) {
  std::string out;
  bool quote = false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (quote && c != '"') {
      out += c;
      continue;
    }
    if (c == '"') quote = !quote;
    if (c == '|') break;
    if (c == '>' || c == '<') {
      if (c == '>' && i + 1 < s.size() && s[i + 1] == '>') ++i;
      while (i + 1 < s.size() && s[i + 1] == ' ') ++i;
      while (i + 1 < s.size() && s[i + 1] != ' ' && s[i + 1] != '<' && s[i + 1] != '|') ++i;
      continue;
    }
    out += c;
  }
  return out;
}

// A command's arguments as DOSBox splits them: at blanks, and a word that
// starts with a quote runs to the next quote (or the end), blanks and all.
std::vector<std::string> words_of(const std::string& s) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false, in_quote = false;
  for (char c : s) {
    if (in_quote) {
      if (c != '"') {
        word += c;
      } else {
        in_quote = false;
        words.push_back(word);
        word.clear();
      }
    } else if (in_word) {
      if (c != ' ') {
        word += c;
      } else {
        in_word = false;
        words.push_back(word);
        word.clear();
      }
    } else if (c == '"') {
      in_quote = true;
    } else if (c != ' ') {
      word += c;
      in_word = true;
    }
  }
  if (in_word || in_quote) words.push_back(word);
  return words;
}

// The word after the first `name` (case ignored), taken out with it when
// `remove` is set. False when `name` is missing or last.
bool option(std::vector<std::string>& words, const std::string& name, std::string* value, bool remove) {
  for (size_t i = 0; i + 1 < words.size(); ++i) {
    if (!same_ignoring_case(words[i], name)) continue;
    *value = words[i + 1];
    auto at = words.begin() + static_cast<std::ptrdiff_t>(i);
    if (remove) words.erase(at, at + 2);
    return true;
  }
  return false;
}
bool flag(const std::vector<std::string>& words, const std::string& name) {
  for (const std::string& w : words) {
    if (same_ignoring_case(w, name)) return true;
  }
  return false;
}

// The drive letter a word names ("d" or "D:"), upper case; 0 when it names none.
char letter_of(const std::string& word) {
  if (word.empty() || word.size() > 2 || (word.size() == 2 && word[1] != ':')) return 0;
  char c = word[0] >= 'a' && word[0] <= 'z' ? static_cast<char>(word[0] - 'a' + 'A') : word[0];
  return c >= 'A' && c <= 'Z' ? c : 0;
}

// "~" and "~/..." start at $HOME, as DOSBox has them (unset: kept as they
// are; on Windows, without HOME, the user's profile folder).
std::string expand_home(const std::string& path) {
  if (path.empty() || path[0] != '~' || (path.size() > 1 && !is_host_separator(path[1]))) return path;
  std::string home;
  for (const char* name : home_variables()) {
    if (host().get_env(name, &home) && !home.empty()) return home + path.substr(1);
  }
  return path;
}

// The folder of a host path, as a prefix for relative names ("" for none).
std::string folder_of(const std::string& path) { return host_folder_of(path); }

// What a drive letter holds while the [autoexec] lines are run.
enum class Slot { kFree, kFolder, kImage, kOwn };

struct Reader {
  std::string shown;   // the configuration's path, for warnings
  std::string folder;  // its folder, for relative paths
  std::array<Slot, 26> slot{};
  std::array<std::string, 26> root;       // the folder of each kFolder slot
  std::array<unsigned, 26> mounted_at{};  // the line that took each slot
  unsigned line = 0;                      // the line being read (1-based)
  std::vector<std::string>* warnings = nullptr;

  void warn(const std::string& text) {
    warnings->push_back("DOSBox configuration " + shown + ", line " + std::to_string(line) + ": " + text);
  }
  Slot& at(char letter) { return slot[static_cast<size_t>(letter - 'A')]; }

  // "-u L": frees a letter; DOSBox's own Z: stays.
  void unmount(const std::string& word) {
    char l = word.empty() ? 0 : letter_of(word.substr(0, 1));
    if (l != 0 && at(l) != Slot::kOwn) at(l) = Slot::kFree;
  }

  // False, with a warning, when the letter is taken already.
  bool free_letter(const std::string& command, char l) {
    if (at(l) == Slot::kFree) return true;
    std::string letter(1, l);
    if (at(l) == Slot::kOwn) {
      warn(command + " " + letter + ": " + letter + ": is DOSBox's own drive, so nothing is mounted");
    } else {
      warn(command + " " + letter + ": already mounted at line " +
           std::to_string(mounted_at[static_cast<size_t>(l - 'A')]) +
           ", and DOSBox keeps that mount (mount -u " + letter + " frees it)");
    }
    return false;
  }

  void take(char l, Slot s, const std::string& folder) {
    at(l) = s;
    root[static_cast<size_t>(l - 'A')] = folder;
    mounted_at[static_cast<size_t>(l - 'A')] = line;
  }

  void mount(std::vector<std::string> w) {
    std::string value;
    if (w.empty()) return;  // lists the mounts
    if (option(w, "-u", &value, false)) return unmount(value);
    if (option(w, "-z", &value, false) || flag(w, "-cd")) return;  // moves Z:, lists CD-ROM drives
    std::string type = "dir";
    option(w, "-t", &type, true);
    // The letter as the warnings name it (DOSBox checks it last).
    std::string as_typed = w.empty()         ? std::string()
                           : letter_of(w[0]) ? std::string(1, letter_of(w[0]))
                                             : w[0];
    if (type != "dir" && type != "floppy" && type != "cdrom") {
      warn("mount " + as_typed + ": DOSBox mounts no type \"" + type +
           "\" (dir, floppy or cdrom), so nothing is mounted");
      return;
    }
    option(w, "-freesize", &value, true);
    option(w, "-size", &value, true);
    // DOSBox takes the folder before it takes -label out, and the letter after.
    if (w.size() < 2 || w[1].empty()) {
      warn("mount " + as_typed + ": no letter and folder, so nothing is mounted");
      return;
    }
    std::string path = expand_home(w[1]);
    if (!is_absolute_host_path(path)) path = folder + path;
    option(w, "-label", &value, true);
    char l = letter_of(w[0]);
    if (l == 0) {
      warn("mount " + w[0] + ": not a drive letter, so nothing is mounted");
      return;
    }
    std::string letter(1, l);
    HostStat st;
    int e = host().stat(path, &st);
    if (e != 0 || !st.is_dir) {
      warn("mount " + letter + ": " + shown_host_path(path) + ": " +
           (e != 0 ? host().error_text(e) : "not a folder") + ", so DOSBox does not mount it");
      return;
    }
    if (free_letter("mount", l)) take(l, Slot::kFolder, path);
  }

  void imgmount(std::vector<std::string> w) {
    std::string value;
    if (w.empty()) return;
    if (option(w, "-u", &value, false)) return unmount(value);
    option(w, "-t", &value, true);
    option(w, "-fs", &value, true);
    option(w, "-size", &value, true);
    char l = letter_of(w[0]);
    if (l == 0) return;  // a numbered disk, for booting: no drive letter
    if (!free_letter("imgmount", l)) return;
    std::string letter(1, l);
    warn("imgmount " + letter + ": a disk image cannot be read from the host, so " + letter +
         ": is not mapped");
    take(l, Slot::kImage, std::string());
  }

  // One line of [autoexec], as the shell runs it.
  void command(std::string text) {
    if (!text.empty() && text[0] == '@') text = trim(text.substr(1));
    size_t end = text.find_first_of(" /\t=");
    std::string name = lower(text.substr(0, end));
    std::string rest = end == std::string::npos ? std::string() : text.substr(end);
    if (name.compare(0, 3, "z:\\") == 0) name.erase(0, 3);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".com") == 0)
      name.resize(name.size() - 4);
    if (name == "mount") mount(words_of(without_redirections(rest)));
    if (name == "imgmount") imgmount(words_of(without_redirections(rest)));
  }

  void run(const std::string& bytes) {
    at('Z') = Slot::kOwn;
    bool in_autoexec = false;
    size_t start = 0;
    while (start < bytes.size()) {
      size_t end = bytes.find('\n', start);
      if (end == std::string::npos) end = bytes.size();
      ++line;
      std::string text = trim(bytes.substr(start, end - start));
      start = end + 1;
      if (text.empty() || text[0] == '#' || text[0] == '%') continue;
      if (text[0] == '[') {
        size_t close = text.find(']');
        if (close == std::string::npos) continue;
        std::string name = lower(text.substr(1, close - 1));
        for (const char* known : kSections) {
          if (name == known) in_autoexec = name == "autoexec";
        }
        continue;
      }
      if (in_autoexec) command(text);
    }
  }
};

// The whole file, or false with the reason.
bool read_bytes(const std::string& path, std::string* bytes, std::string* reason, FileIdentity* identity) {
  int fd = -1;
  if (int e = host().open_read(path, &fd)) {
    *reason = e == EISDIR ? "is a directory" : host().error_text(e);
    return false;
  }
  HostStat st;
  int e = host().fstat(fd, &st);
  if (e == 0 && st.is_dir) e = EISDIR;
  if (e == 0) *identity = {st.device, st.inode};
  std::vector<char> buf(64 * 1024);
  while (e == 0) {
    size_t got = 0;
    e = host().read(fd, buf.data(), buf.size(), &got);
    if (e != 0 || got == 0) break;
    bytes->append(buf.data(), got);
    if (bytes->size() > kMaxBytes) {
      host().close(fd);
      *reason = "more than 1 MiB, too big for a DOSBox configuration";
      return false;
    }
  }
  int ce = host().close(fd);
  if (e == 0) e = ce;
  if (e != 0) *reason = e == EISDIR ? "is a directory" : host().error_text(e);
  return e == 0;
}

}  // namespace

bool read_dosbox_conf(const std::string& path, DriveTable* drives,
                      std::vector<std::string>* warnings, std::string* why) {
  // Made whole, so that the folders of relative mounts are whole too.
  std::string full = shown_host_path(expand_home(path));
  std::string bytes, reason;
  if (!read_bytes(full, &bytes, &reason, &drives->source_identity)) {
    *why = "cannot read the DOSBox configuration " + full + ": " + reason;
    return false;
  }
  Reader r;
  r.shown = full;
  r.folder = folder_of(full);
  r.warnings = warnings;
  r.run(bytes);
  for (size_t i = 0; i < r.root.size(); ++i)
    drives->root[i] = r.slot[i] == Slot::kFolder ? r.root[i] : std::string();
  return true;
}

}  // namespace zorvane
