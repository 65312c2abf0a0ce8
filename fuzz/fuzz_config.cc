// CONFIG.BBS: the record decoded from bytes of any length, and read through
// the configuration reader from the board's current directory.
#include "driver/config.h"
#include "fuzz/fuzz_support.h"

using namespace zorvane;

namespace {
void check_config(const ConfigRecord& c) {
  fuzz::check(c.sysname.len <= 30, "SYSNAME");
  for (const FixedText<40>* p : {&c.progpath, &c.textpath, &c.datapath, &c.incpath, &c.mailpath, &c.chatpath,
                                 &c.alt_prog_path}) {
    fuzz::check(p->len <= 40, "path longer than its field");
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ConfigRecord direct = decode_config(data, size);
  check_config(direct);
  // A record is its first 2432 bytes; whatever follows plays no part.
  if (size > kConfigRecordSize) {
    ConfigRecord cut = decode_config(data, kConfigRecordSize);
    fuzz::check(cut.version == direct.version && cut.progpath == direct.progpath &&
                    cut.alt_prog_path == direct.alt_prog_path,
                "bytes past the record are ignored");
  }

  fuzz::FakeBoard board;
  board.fake.put_file(std::string(fuzz::kBoard) + "/CONFIG.BBS", fuzz::bytes(data, size));
  ConfigRecord read;
  int code = fuzz::contained([&] {
    BoardFiles board_files;
    read = read_config("", "zorvane", board_files);
  });
  fuzz::check(code == 0, "any CONFIG.BBS that opens is read");
  check_config(read);
  fuzz::check(read.version == direct.version && read.mailpath == direct.mailpath,
              "the reader and the decoder agree");
  fuzz::check(board.fake.open_count() == 0, "no descriptor left open");
  return 0;
}
