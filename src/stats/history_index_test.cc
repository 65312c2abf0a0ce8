#include "stats/history_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <string>
#include <utility>
#include <vector>

#include "base/bytes.h"
#include "stats/history.h"

namespace zorvane {
namespace {

Int3 n(uint32_t v) { return int3_from_u24(v); }

uint32_t find_or(HistoryIndex& index, std::string_view name, uint32_t missing) {
  Int3 dls;
  return index.find(name, &dls) ? static_cast<uint32_t>(int3_value(dls)) : missing;
}

TEST(HistoryIndex, FirstRecordOfANameWinsAndNamesCompareExactly) {
  HistoryIndex index;
  index.clear();
  EXPECT_EQ(find_or(index, "A.ZIP", 99), 99u);  // nothing indexed yet
  index.add("A.ZIP", n(10));
  index.add("B.ZIP", n(20));
  index.add("A.ZIP", n(30));  // a later duplicate never wins
  index.add("", n(40));
  index.add("FFFFFF", n(0xFFFFFF));
  EXPECT_EQ(index.records(), 5u);
  EXPECT_EQ(find_or(index, "A.ZIP", 99), 10u);
  EXPECT_EQ(find_or(index, "B.ZIP", 99), 20u);
  EXPECT_EQ(find_or(index, "", 99), 40u);
  EXPECT_EQ(find_or(index, "FFFFFF", 99), 0xFFFFFFu);
  // Case, length and trailing bytes all count.
  EXPECT_EQ(find_or(index, "a.zip", 99), 99u);
  EXPECT_EQ(find_or(index, "A.ZI", 99), 99u);
  EXPECT_EQ(find_or(index, "A.ZIP ", 99), 99u);
  EXPECT_EQ(find_or(index, std::string("A.ZIP\0", 6), 99), 99u);
  EXPECT_EQ(find_or(index, std::string("\0", 1), 99), 99u);
}

// A record's name field holds 12 bytes of which only the first `len` count.
TEST(HistoryIndex, BytesBeyondTheLengthOfAFieldDoNotCount) {
  const char stored[12] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L'};
  for (size_t len = 0; len <= 12; ++len) {
    HistoryIndex index;
    index.clear();
    // A record whose field holds bytes beyond the name, and a lookup field
    // with other bytes beyond it, read from a directory record.
    uint8_t record[16];
    record[0] = static_cast<uint8_t>(len);
    std::memcpy(record + 1, stored, 12);
    put_u24(record + 13, static_cast<uint32_t>(len) + 1);
    index.add_records(record, 1);
    uint8_t looked[16];
    looked[0] = static_cast<uint8_t>(len);
    for (size_t i = 0; i < 15; ++i) looked[1 + i] = i < len ? static_cast<uint8_t>(stored[i]) : '#';
    Int3 dls;
    ASSERT_TRUE(index.find_field(looked, &dls)) << len;
    EXPECT_EQ(int3_value(dls), static_cast<int32_t>(len) + 1);
    EXPECT_EQ(find_or(index, std::string_view(stored, len), 99), len + 1);
    if (len > 0) {
      EXPECT_EQ(find_or(index, std::string_view(stored, len - 1), 99), 99u) << len;
    }
    if (len < 12) {
      EXPECT_EQ(find_or(index, std::string_view(stored, len + 1), 99), 99u) << len;
    }
  }
}

TEST(HistoryIndex, NamesLongerThanTwelveCompareByTheirFirstTwelve) {
  HistoryIndex index;
  index.clear();
  index.add("ABCDEFGHIJKLMNOP", n(7));
  EXPECT_EQ(find_or(index, "ABCDEFGHIJKL", 99), 7u);
  EXPECT_EQ(find_or(index, "ABCDEFGHIJK", 99), 99u);
  // A damaged length byte above 12 counts as 12, in a record and in a lookup.
  uint8_t record[16] = {200, 'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X', 'Y', 9, 0, 0};
  index.add_records(record, 1);
  record[0] = 13;
  Int3 dls;
  ASSERT_TRUE(index.find_field(record, &dls));
  EXPECT_EQ(int3_value(dls), 9);
  EXPECT_EQ(find_or(index, "XXXXXXXXXXXY", 99), 9u);
}

TEST(HistoryIndex, ManyNamesSurviveGrowthAndClearForgetsThem) {
  HistoryIndex index;
  index.clear();
  for (uint32_t i = 0; i < 70000; ++i) index.add("F" + std::to_string(i), n(i));
  for (uint32_t i = 0; i < 70000; i += 997) EXPECT_EQ(find_or(index, "F" + std::to_string(i), 1u << 30), i);
  EXPECT_EQ(find_or(index, "F70000", 99), 99u);

  index.clear();
  EXPECT_EQ(index.records(), 0u);
  EXPECT_EQ(find_or(index, "F1", 99), 99u);
  index.add("F1", n(5));
  EXPECT_EQ(find_or(index, "F1", 99), 5u);
  EXPECT_EQ(find_or(index, "F2", 99), 99u);

  // A size hint that is too small (a file that grew) or too large is only a hint.
  for (size_t hint : {size_t{2}, size_t{1} << 40}) {
    index.clear(hint);
    for (uint32_t i = 0; i < 500; ++i) index.add("G" + std::to_string(i), n(i + 1));
    for (uint32_t i = 0; i < 500; ++i) EXPECT_EQ(find_or(index, "G" + std::to_string(i), 0), i + 1);
  }
}

// Lookups mostly follow the file's order, but any order, a repeat or a miss
// in between must give the same counters.
TEST(HistoryIndex, LookupsInAnyOrderGiveTheFirstRecord) {
  HistoryIndex index;
  index.clear(10);
  const char* names[] = {"A", "B", "A", "C", "D", "E", "F", "G", "H", "B"};
  for (uint32_t i = 0; i < 10; ++i) index.add(names[i], n(i + 1));
  const std::vector<std::pair<const char*, uint32_t>> want = {
      {"A", 1}, {"B", 2}, {"C", 4}, {"D", 5}, {"E", 6}, {"F", 7}, {"G", 8}, {"H", 9}};
  const std::vector<std::vector<int>> orders = {
      {0, 1, 2, 3, 4, 5, 6, 7}, {7, 6, 5, 4, 3, 2, 1, 0}, {0, 0, 1, 1, 7, 0, 7, 3, 2, 6}, {5, 1, 6, 2, 7, 3}};
  for (const auto& order : orders) {
    for (int i : order) {
      EXPECT_EQ(find_or(index, want[i].first, 99), want[i].second) << want[i].first;
      EXPECT_EQ(find_or(index, "Z", 99), 99u);
    }
  }
  // The same by the words of a successor's record, as the scan looks names up.
  for (const auto& order : orders) {
    for (int i : order) {
      uint8_t field[16] = {1, static_cast<uint8_t>(want[i].first[0])};
      Int3 dls;
      ASSERT_TRUE(index.find_words(save_words(field, 7), &dls)) << want[i].first;
      EXPECT_EQ(static_cast<uint32_t>(int3_value(dls)), want[i].second);
    }
  }
}

// Records offered many at once, as a block of the file: the table grows
// between batches, duplicates within a batch and across batches lose.
TEST(HistoryIndex, ABlockOfRecordsIndexesLikeRecordsOneByOne) {
  std::vector<uint8_t> block;
  for (uint32_t i = 0; i < 5000; ++i) {
    std::string name = "N" + std::to_string(i % 3000);  // 2,000 later duplicates
    uint8_t rec[16] = {};
    rec[0] = static_cast<uint8_t>(name.size());
    std::memcpy(rec + 1, name.data(), name.size());
    put_u24(rec + 13, i + 1);
    block.insert(block.end(), rec, rec + 16);
  }
  HistoryIndex index(4000);
  index.clear();  // no size hint: the table grows
  EXPECT_EQ(index.add_records(block.data(), 5000), 4000u);
  EXPECT_TRUE(index.full());
  for (uint32_t i = 0; i < 3000; ++i) EXPECT_EQ(find_or(index, "N" + std::to_string(i), 0), i + 1) << i;
  EXPECT_EQ(find_or(index, "N3000", 99), 99u);
}

TEST(HistoryIndex, StopsTakingRecordsAtItsCap) {
  HistoryIndex index(3);
  index.clear();
  EXPECT_TRUE(index.add("A", n(1)));
  EXPECT_TRUE(index.add("A", n(2)));  // a duplicate counts as a record read
  EXPECT_TRUE(index.add("B", n(3)));
  EXPECT_TRUE(index.full());
  EXPECT_FALSE(index.add("C", n(4)));
  EXPECT_EQ(find_or(index, "C", 99), 99u);
  EXPECT_EQ(find_or(index, "A", 99), 1u);
}


// --- The other way round: the area's names indexed, records matched to them.

// A record of the history file as the file holds it, for a name of at most
// 12 characters.
std::vector<uint8_t> record_bytes(const std::string& name, uint32_t dls) {
  std::vector<uint8_t> rec(16, 0);
  rec[0] = static_cast<uint8_t>(name.size());
  std::memcpy(rec.data() + 1, name.data(), name.size());
  put_u24(rec.data() + 13, dls);
  return rec;
}

SaveWords words_of(const std::string& name) {
  std::vector<uint8_t> rec = record_bytes(name, 0);
  return save_words(rec.data(), 0);
}

// The counter a front-to-back read of the records finds for `name`, or -1.
int64_t first_record(const std::vector<std::pair<std::string, uint32_t>>& records, const std::string& name) {
  for (const auto& [n, dls] : records) {
    if (n == name) return dls;
  }
  return -1;
}

// Names offered with repeats, records with repeats, names the area does
// not hold and names that differ from the area's in one character or in
// length, offered in blocks of every size: each name gets the counter of
// the first record of its name, as a front-to-back read would find it.
TEST(HistoryIndexByNames, EachNameTakesItsFirstRecordWhateverTheBlocks) {
  const std::vector<std::string> pool = {"",         "A",          "B.ZIP",        "B.ZIQ",       "B.ZI",
                                         "B.ZIPX",   "F0000001.ZIP", "F0000002.ZIP", "F0000001.ZIQ", "ABCDEFGHIJKL",
                                         "ABCDEFGHIJK", "LONG.NAME"};
  uint64_t seed = 7;
  auto next = [&seed](uint32_t n) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>((seed >> 33) % n);
  };
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<std::string> offered;
    const uint32_t names = next(8);
    for (uint32_t i = 0; i < names; ++i) offered.push_back(pool[next(static_cast<uint32_t>(pool.size()))]);
    std::vector<std::pair<std::string, uint32_t>> records;
    const uint32_t count = next(trial % 10 == 0 ? 20000 : 40);
    for (uint32_t i = 0; i < count; ++i) {
      // Mostly names of no area at all, as in a history file from elsewhere.
      const std::string name = next(4) == 0 ? pool[next(static_cast<uint32_t>(pool.size()))]
                                            : "X" + std::to_string(next(100000)) + ".BAK";
      records.emplace_back(name, i + 1);
    }
    std::vector<uint8_t> bytes;
    for (const auto& [n, dls] : records) {
      std::vector<uint8_t> rec = record_bytes(n, dls);
      bytes.insert(bytes.end(), rec.begin(), rec.end());
    }

    HistoryIndex index;
    index.clear(names);
    for (const std::string& n : offered) index.add_name(words_of(n));
    for (size_t at = 0; at < count;) {
      const size_t block = 1 + next(trial % 2 == 0 ? 5000 : 3);
      const size_t n = block < count - at ? block : count - at;
      index.match_records(bytes.data() + at * 16, n);
      at += n;
    }
    bool all = true;
    for (const std::string& n : offered) all = all && first_record(records, n) >= 0;
    EXPECT_EQ(index.all_matched(), all) << trial;
    // In the order offered, as the scan looks them up, then backwards.
    std::vector<std::string> order = offered;
    order.insert(order.end(), offered.rbegin(), offered.rend());
    for (const std::string& n : order) {
      const int64_t want = first_record(records, n);
      Int3 dls;
      const bool found = index.find_words(words_of(n), &dls);
      EXPECT_EQ(found, want >= 0) << trial << " " << n;
      if (found) {
        EXPECT_EQ(int3_value(dls), want) << trial << " " << n;
      } else {
        EXPECT_TRUE(index.unmatched(words_of(n))) << trial << " " << n;
      }
    }
    // A name never offered is not found, even when a record has it.
    for (const std::string& n : pool) {
      if (std::find(offered.begin(), offered.end(), n) != offered.end()) continue;
      Int3 dls;
      EXPECT_FALSE(index.find_words(words_of(n), &dls)) << trial << " " << n;
      EXPECT_FALSE(index.unmatched(words_of(n))) << trial << " " << n;
    }
  }
}

// The bytes beyond a record's length and a length byte above 12 count as
// they do when the history file's records are indexed.
TEST(HistoryIndexByNames, RecordsMatchByTheirNamedBytesOnly) {
  HistoryIndex index;
  index.clear();
  index.add_name(words_of("AB"));
  index.add_name(words_of("XXXXXXXXXXXY"));
  uint8_t records[3 * 16] = {};
  const uint8_t first[16] = {2, 'A', 'B', '#', '#', '#', '#', '#', '#', '#', '#', '#', '#', 5, 0, 0};
  const uint8_t second[16] = {2, 'A', 'B', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0};
  const uint8_t cut[16] = {200, 'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X', 'Y', 7, 0, 0};
  std::memcpy(records, first, 16);
  std::memcpy(records + 16, second, 16);
  std::memcpy(records + 32, cut, 16);
  index.match_records(records, 3);
  EXPECT_TRUE(index.all_matched());
  Int3 dls;
  ASSERT_TRUE(index.find_words(words_of("AB"), &dls));
  EXPECT_EQ(int3_value(dls), 5);
  ASSERT_TRUE(index.find_words(words_of("XXXXXXXXXXXY"), &dls));
  EXPECT_EQ(int3_value(dls), 7);
}

// The storage serves both ways, one after the other: a clear forgets the
// names offered and whether they met a record.
TEST(HistoryIndexByNames, ClearForgetsNamesAndMatches) {
  HistoryIndex index;
  index.clear();
  for (uint32_t i = 0; i < 3000; ++i) index.add_name(words_of("N" + std::to_string(i)));
  std::vector<uint8_t> one = record_bytes("N7", 70);
  index.match_records(one.data(), 1);
  Int3 dls;
  ASSERT_TRUE(index.find_words(words_of("N7"), &dls));
  EXPECT_EQ(int3_value(dls), 70);
  EXPECT_FALSE(index.all_matched());

  index.clear();
  EXPECT_FALSE(index.find_words(words_of("N7"), &dls));
  EXPECT_FALSE(index.unmatched(words_of("N7")));
  index.add("N7", n(3));
  ASSERT_TRUE(index.find_words(words_of("N7"), &dls));
  EXPECT_EQ(int3_value(dls), 3);

  index.clear();
  index.add_name(words_of("N8"));
  EXPECT_FALSE(index.find_words(words_of("N7"), &dls));
  EXPECT_FALSE(index.find_words(words_of("N8"), &dls));
  EXPECT_TRUE(index.unmatched(words_of("N8")));
}

}  // namespace
}  // namespace zorvane
