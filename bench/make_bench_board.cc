// Writes a synthetic board for the benchmark: CONFIG.BBS, FILE*.DEF area
// lists, and for every area a .DIR with realistic 8.3 names, descriptions
// and counters, plus the .DLS history file a previous history run would
// have left (same order, older counters, some stale and some missing names).
//
//   make_bench_board [--areas N] [--files M] [--per-def K] [--no-history] [--numbered]
//                    [--foreign-history BYTES] [--lower-case] OUT_DIR
//
// --numbered names the files F0000000.ZIP, F0000001.ZIP, ...: names that
// differ in their last digits only, which a weak hash of names crowds
// together. --foreign-history makes each area's .DLS a file of about BYTES
// bytes of records whose names are none of the area's (a history file
// copied from another board, say), so that every lookup misses it. Up to
// 1,000 areas have the names of earlier boards; more are named by their
// number (four digits up to 10,000 areas, five up to 100,000).
// --lower-case gives every host file and folder its name in lower case
// (config.bbs, sl/files/games000/games000.dir), as a board kept under DOSBox
// often has, while the board's own files still name them in upper case.
//
// The board is laid out as OUT_DIR/CONFIG.BBS, OUT_DIR/SL/FILE*.DEF and
// OUT_DIR/SL/FILES/<AREA>/<AREA>.DIR|.DLS; CONFIG.BBS names C:\SL, so the
// program is run from OUT_DIR with ZORVANE_DRIVE_C=OUT_DIR.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <iostream>
#include <string>
#include <vector>

#include "tests/support/board.h"
#include "tests/support/testkit.h"

namespace {

using zorvane::testkit::ConfigSpec;
using zorvane::testkit::FileSpec;
using zorvane::testkit::SaveSpec;
using zorvane::testkit::write_file;

// Deterministic generator, so every run of the benchmark sees the same board.
struct Rng {
  uint64_t s;
  uint64_t next() {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  uint32_t below(uint32_t n) { return static_cast<uint32_t>(next() % n); }
  bool chance(uint32_t percent) { return below(100) < percent; }
};

const char* const kStems[] = {"PKZ", "DOOM", "TETR", "QMOD", "ARJ",  "LHA",  "GIF",  "TREK",
                              "CHES", "WOLF", "QBAS", "TPAS", "MODM", "TERM", "BBS",  "DOOR",
                              "VGA",  "SND",  "FONT", "CAD",  "TAX",  "BIBL", "MAPS", "STAR",
                              "ZORK", "FRAC", "MIDI", "WAV",  "EDIT", "VIRU", "SCAN", "UTIL"};
const char* const kExts[] = {"ZIP", "ARJ", "LZH", "EXE", "TXT", "GIF", "ZOO", "ARC", "COM", "DOC"};
const char* const kWords[] = {"Shareware", "game",    "utility", "for",    "DOS",     "with",
                              "source",    "VGA",     "demo",    "version", "update",  "fast",
                              "archiver",  "terminal", "program", "door",   "BBS",     "new",
                              "sound",     "driver",  "fonts",   "pack",    "editor",  "text",
                              "Turbo",     "Pascal",  "library", "the",     "best",    "free"};
const char* const kAreaStems[] = {"GAMES", "UTILS", "COMMS", "GRAPH", "SOUND", "PROG",
                                  "TEXT",  "BBS",   "MISC",  "EDU",   "BIZ",   "NEWS"};


// A name of the form STEM + four base-36 digits of the slot + extension:
// names of equal length share the stem length, so the digits keep them
// distinct within an area.
std::string file_name(Rng& rng, uint32_t slot) {
  static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string stem = kStems[rng.below(static_cast<uint32_t>(std::size(kStems)))];
  stem.resize(1 + rng.below(static_cast<uint32_t>(stem.size())));
  char d[5];
  uint32_t v = slot;
  for (int i = 3; i >= 0; --i) {
    d[i] = kDigits[v % 36];
    v /= 36;
  }
  d[4] = '\0';
  return stem + d + "." + kExts[rng.below(static_cast<uint32_t>(std::size(kExts)))];
}

std::string description(Rng& rng) {
  std::string s;
  uint32_t words = 3 + rng.below(6);
  for (uint32_t i = 0; i < words; ++i) {
    std::string w = kWords[rng.below(static_cast<uint32_t>(std::size(kWords)))];
    if (s.size() + 1 + w.size() > 40) break;
    if (!s.empty()) s += ' ';
    s += w;
  }
  return s;
}

// Most files are downloaded a little, a few a lot, some never.
uint32_t counter(Rng& rng) {
  uint32_t r = rng.below(100);
  if (r < 10) return 0;
  if (r < 80) return 1 + rng.below(50);
  if (r < 98) return 50 + rng.below(2000);
  return 2000 + rng.below(8000);
}

// A history file dated a few days back, as a run last week would have left it.
void age_file(const std::string& path, int days) {
  struct timespec t[2];
  t[0].tv_sec = t[1].tv_sec = std::time(nullptr) - static_cast<time_t>(days) * 86400;
  t[0].tv_nsec = t[1].tv_nsec = 0;
  utimensat(AT_FDCWD, path.c_str(), t, 0);
}

std::string area_name(uint32_t i, uint32_t areas) {
  char buf[16];
  const char* stem = kAreaStems[i % static_cast<uint32_t>(std::size(kAreaStems))];
  if (areas <= 1000) {
    std::snprintf(buf, sizeof buf, "%s%03u", stem, i % 1000);
  } else if (areas <= 10000) {
    std::snprintf(buf, sizeof buf, "%.4s%04u", stem, i);
  } else {
    std::snprintf(buf, sizeof buf, "%.3s%05u", stem, i);
  }
  return std::string(buf).substr(0, 8);
}

// A history file of foreign records, about `bytes` long: names shaped like
// the board's own but with an extension no file of the area has, written
// a block at a time.
void write_foreign_history(const std::string& path, Rng& rng, uint64_t bytes) {
  static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    std::perror(path.c_str());
    std::exit(2);
  }
  std::vector<uint8_t> block;
  const uint64_t records = bytes / 16;
  for (uint64_t r = 0; r < records; ++r) {
    std::string stem = kStems[rng.below(static_cast<uint32_t>(std::size(kStems)))];
    stem.resize(1 + rng.below(static_cast<uint32_t>(stem.size())));
    uint64_t v = r;
    char d[6];
    for (int i = 5; i >= 0; --i) {
      d[i] = kDigits[v % 36];
      v /= 36;
    }
    const std::string name = stem + std::string(d, 6).substr(stem.size() > 2 ? 2 : 0) + ".BAK";
    uint8_t rec[16] = {};
    rec[0] = static_cast<uint8_t>(name.size());
    std::memcpy(rec + 1, name.data(), name.size());
    const uint32_t dls = counter(rng);
    rec[13] = static_cast<uint8_t>(dls);
    rec[14] = static_cast<uint8_t>(dls >> 8);
    rec[15] = static_cast<uint8_t>(dls >> 16);
    block.insert(block.end(), rec, rec + 16);
    if (block.size() >= (1u << 20) || r + 1 == records) {
      if (std::fwrite(block.data(), 1, block.size(), f) != block.size()) {
        std::perror(path.c_str());
        std::exit(2);
      }
      block.clear();
    }
  }
  if (std::fclose(f) != 0) {
    std::perror(path.c_str());
    std::exit(2);
  }
}

// The host name of a board file: its DOS name, or that in lower case.
std::string host_name(std::string name, bool lower) {
  if (lower) {
    for (char& c : name) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return name;
}

int usage() {
  std::cerr << "usage: make_bench_board [--areas N] [--files M] [--per-def K] [--no-history] [--numbered]"
               " [--foreign-history BYTES] [--lower-case] OUT_DIR\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  uint32_t areas = 200, files = 5000, per_def = 100;
  bool history = true;
  bool numbered = false;
  bool lower = false;
  uint64_t foreign = 0;
  std::string out;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto num = [&](uint32_t* v) {
      if (i + 1 >= argc) std::exit(usage());
      *v = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    };
    if (a == "--areas") num(&areas);
    else if (a == "--files") num(&files);
    else if (a == "--per-def") num(&per_def);
    else if (a == "--no-history") history = false;
    else if (a == "--numbered") numbered = true;
    else if (a == "--lower-case") lower = true;
    else if (a == "--foreign-history") {
      if (i + 1 >= argc) return usage();
      foreign = std::strtoull(argv[++i], nullptr, 10);
    }
    else if (!a.empty() && a[0] == '-') return usage();
    else out = a;
  }
  if (out.empty() || areas == 0 || areas > 100000 || files > 1000000 || per_def == 0) return usage();

  ConfigSpec cfg;
  cfg.sysname = "The Benchmark BBS";
  cfg.progpath = "C:\\SL";
  cfg.datapath = "C:\\SL\\DATA";  // holds no definition file
  write_file(out + "/" + host_name("CONFIG.BBS", lower), zorvane::testkit::config_bytes(cfg));

  Rng rng{20261222};
  std::string def;
  uint32_t def_no = 0;
  uint64_t entries = 0;
  for (uint32_t a = 0; a < areas; ++a) {
    std::string name = area_name(a, areas);
    std::string dir = out + "/" + host_name("SL/FILES/" + name, lower);
    // Every other line ends its path with "\", as hand-written lists do.
    def += name + ";" + description(rng) + ";C:\\SL\\FILES\\" + name + (a % 2 ? "\\" : "") + "\r\n";
    if ((a + 1) % per_def == 0 || a + 1 == areas) {
      write_file(out + "/" + host_name("SL/FILE" + std::to_string(def_no++) + ".DEF", lower), def);
      def.clear();
    }

    std::vector<FileSpec> slots(files);
    std::vector<SaveSpec> saved;
    saved.reserve(files + files / 20 + 1);
    for (uint32_t f = 0; f < files; ++f) {
      FileSpec& s = slots[f];
      if (numbered) {
        char n[16];
        std::snprintf(n, sizeof n, "F%07u.ZIP", static_cast<unsigned>(f));
        s.name = n;
      } else {
        s.name = file_name(rng, f);
      }
      s.desc = description(rng);
      s.times = counter(rng);
      s.len = static_cast<uint16_t>(1 + rng.below(8000));
      s.year = static_cast<uint8_t>(88 + rng.below(12));
      s.month = static_cast<uint8_t>(1 + rng.below(12));
      s.day = static_cast<uint8_t>(1 + rng.below(28));
      s.active = !rng.chance(2);
      s.offline = rng.chance(3);
      if (!s.active) continue;
      // The previous run's record: absent for a new upload, higher for a
      // re-upload, otherwise a little lower; now and then a stale record
      // of a file deleted since (".OLD" is no extension of a live file).
      if (rng.chance(2)) saved.push_back({s.name.substr(0, s.name.size() - 3) + "OLD", rng.below(100)});
      uint32_t r = rng.below(100);
      if (r < 5) continue;
      uint32_t dls = s.times;
      if (r < 7) dls = s.times + 1 + rng.below(20);
      else if (r < 60) dls = s.times > 0 ? s.times - rng.below(s.times + 1) / 4 : 0;
      saved.push_back({s.name, dls});
    }
    entries += files;
    write_file(dir + "/" + host_name(name + ".DIR", lower), zorvane::testkit::dir_bytes(slots));
    if (history) {
      std::string dls = dir + "/" + host_name(name + ".DLS", lower);
      if (foreign > 0) {
        write_foreign_history(dls, rng, foreign);
      } else {
        write_file(dls, zorvane::testkit::dls_bytes(saved));
      }
      age_file(dls, 7);
    }
  }
  std::cout << "board " << out << ": " << areas << " areas, " << entries << " entries, " << def_no
            << " definition files" << (history ? foreign > 0 ? ", with foreign history" : ", with history" : "")
            << (lower ? ", host names in lower case" : "")
            << "\n";
  return 0;
}
