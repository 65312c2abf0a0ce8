// CONFIG.BBS: the record decoded from bytes of any length, and read through
// the configuration reader from the board's current directory.
#include "driver/config.h"
#include "fuzz/fuzz_support.h"

using namespace zorvane;

namespace {
void check_config(const CONFIG_TYPE& c) {
  fuzz::check(c.SYSNAME.len <= 30, "SYSNAME");
  for (const FixedText<40>* p : {&c.PROGPATH, &c.TEXTPATH, &c.DATAPATH, &c.INCPATH, &c.MAILPATH, &c.CHATPATH,
                                 &c.ALT_PROG_PATH}) {
    fuzz::check(p->len <= 40, "path longer than its field");
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CONFIG_TYPE direct = decode_config(data, size);
  check_config(direct);
  // A record is its first 2432 bytes; whatever follows plays no part.
  if (size > CONFIG_SIZE) {
    CONFIG_TYPE cut = decode_config(data, CONFIG_SIZE);
    fuzz::check(cut.VERSION == direct.VERSION && cut.PROGPATH == direct.PROGPATH &&
                    cut.ALT_PROG_PATH == direct.ALT_PROG_PATH,
                "bytes past the record are ignored");
  }

  fuzz::FakeBoard board;
  board.fake.put_file(std::string(fuzz::kBoard) + "/CONFIG.BBS", fuzz::bytes(data, size));
  int code = fuzz::contained([] { READ_CONFIG(); });
  fuzz::check(code == 0, "any CONFIG.BBS that opens is read");
  check_config(RUN.CONFIG);
  fuzz::check(RUN.CONFIG.VERSION == direct.VERSION && RUN.CONFIG.MAILPATH == direct.MAILPATH,
              "the reader and the decoder agree");
  fuzz::check(board.fake.open_count() == 0, "no descriptor left open");
  return 0;
}
