// Name list files (-l=@): any bytes read as a list of area names.
#include "driver/options.h"
#include "fuzz/fuzz_support.h"

using namespace zorvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FakeBoard board;
  board.fake.put_file(std::string(fuzz::kBoard) + "/AREAS.LST", fuzz::bytes(data, size));
  Options o;
  // The parameter gives neither the extension nor the upper case, so the parser has to get from
  // "areas" to AREAS.LST by itself.
  int code = fuzz::contained([&] { parse_command_line({"-l=@areas"}, "zorvane", &o); });
  fuzz::check(code == 0, "a name list file that opens is read");
  fuzz::check(o.names.size() <= 100, "at most 100 names");
  fuzz::check(o.area_reports, "-l turns per-area reports on");
  for (size_t i = 0; i < o.names.size(); ++i) {
    const std::string& n = o.names[i];
    fuzz::check(!n.empty() && n.size() <= 8, "a stored name has 1 to 8 characters");
    // Only ASCII a to z is refused as lower case; bytes of 0x80 and above pass.
    for (char c : n) fuzz::check(c != '\\' && c != '.' && !(c >= 'a' && c <= 'z'), "normalised name");
    // Comparing with earlier names covers each pair once, at most 4950 pairs under the cap of 100
    // checked above.
    for (size_t j = 0; j < i; ++j) fuzz::check(o.names[j] != n, "no name twice");
  }
  fuzz::check(board.fake.open_count() == 0, "no descriptor left open");
  return 0;
}
