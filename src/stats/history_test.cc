#include "stats/history.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zorvane {
namespace {

// A record encoded from a directory name field keeps only the characters its
// length byte (cut to 12) covers, whatever bytes the field holds beyond them,
// and decodes back to that name and counter.
TEST(History, RecordFromANameFieldKeepsOnlyTheNamedCharacters) {
  for (unsigned len_byte : {0u, 1u, 7u, 8u, 9u, 11u, 12u, 13u, 255u}) {
    uint8_t field[16];
    field[0] = static_cast<uint8_t>(len_byte);
    for (int i = 1; i < 16; ++i) field[i] = static_cast<uint8_t>('A' + i);  // stale bytes beyond the name
    const size_t len = len_byte < 12 ? len_byte : 12;
    uint8_t rec[kSaveRecordSize];
    put_save_record(field, int3_from_u24(0xABCDEF), rec);

    std::vector<uint8_t> want(kSaveRecordSize, 0);
    want[0] = static_cast<uint8_t>(len);
    for (size_t i = 0; i < len; ++i) want[1 + i] = field[1 + i];
    want[13] = 0xEF;
    want[14] = 0xCD;
    want[15] = 0xAB;
    EXPECT_EQ(std::vector<uint8_t>(rec, rec + kSaveRecordSize), want) << "length byte " << len_byte;

    SaveRecord back = decode_save_record(rec);
    EXPECT_EQ(std::string(back.name.view()), std::string(reinterpret_cast<const char*>(field + 1), len));
    EXPECT_EQ(int3_value(back.dls), 0xABCDEF);
  }
}

}  // namespace
}  // namespace zorvane
