// Area definition files: the text line reader over any bytes, then the
// definition reader, which hands every line with a ";" to the area scan.
#include "base/text_helpers.h"
#include "discovery/definitions.h"
#include "fuzz/fuzz_support.h"
#include "dos/text_file.h"
#include "tests/support/board.h"

using namespace zorvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FakeBoard board;
  const std::string def = std::string(fuzz::kBoard) + "/SYS/FILE1.DEF";
  board.fake.put_file(def, fuzz::bytes(data, size));

  // Line reading: no line is longer than 255, none holds a line end, and
  // the reader always reaches the end (a Ctrl-Z or the last byte).
  {
    DosFile f;
    fuzz::check(f.open_read("C:\\SYS\\FILE1.DEF") == kDosOk, "open");
    size_t lines = 0;
    for (;;) {
      bool eof = false;
      fuzz::check(text_eof(f, &eof) == kDosOk, "eof test");
      if (eof) break;
      std::string line;
      fuzz::check(text_read_line(f, &line) == kDosOk, "read");
      fuzz::check(line.size() <= kTextLimit, "a line is at most 255 characters");
      fuzz::check(line.find('\r') == std::string::npos && line.find('\n') == std::string::npos,
                  "a line holds no line end");
      fuzz::check(++lines <= size, "every line takes at least one byte");
    }
    fuzz::check(f.close() == kDosOk, "close");
  }

  // One real area for lines that name it.
  static const std::string dir = testkit::dir_bytes({{.name = "F.ZIP", .desc = "d", .times = 4}});
  board.fake.put_file(std::string(fuzz::kBoard) + "/A/A.DIR", dir);
  ScanSettings settings;
  settings.area_tables = true;
  fuzz::ScanRun run(settings);
  int code = fuzz::contained([&] {
    read_definition_file("C:\\SYS\\FILE1.DEF", run.board_files, [&](const AreaDef& a) { run.area(a); });
  });
  fuzz::check(code == 0, "any definition file that opens is read to its end");
  fuzz::check(board.fake.open_count() == 0, "no descriptor left open");
  return 0;
}
