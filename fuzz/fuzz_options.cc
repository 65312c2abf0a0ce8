// The command line: the input split into parameters at line feeds, applied
// to the starting option state. Any parameter is either taken or refused
// with the usage text (exit code 1).
#include "driver/options.h"
#include "fuzz/fuzz_support.h"

using namespace zorvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> params;
  std::string cur;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      params.push_back(cur);
      cur.clear();
    } else {
      cur += static_cast<char>(data[i]);
    }
  }
  params.push_back(cur);
  if (params.size() > 64) return 0;

  fuzz::FakeBoard board;
  board.fake.put_file(std::string(fuzz::kBoard) + "/LIST.LST", "one\r\ntwo\nC:\\X\\THREE.DIR\r\n");
  Options o;
  int code = fuzz::contained([&] { parse_command_line(params, "zorvane", &o); });
  fuzz::check(code == 0 || code == 1, "options end with 0 or with the usage text");
  if (code == 1) {
    fuzz::check(board.fake.out.find("Invalid Parameter - ") != std::string::npos, "the refused parameter is named");
  } else {
    fuzz::check(board.fake.out.empty(), "valid options write nothing");
  }
  fuzz::check(o.count >= 1 && o.count <= 100, "COUNT stays 1 to 100");
  fuzz::check(o.names.size() <= 100, "at most 100 names");
  fuzz::check(!(o.per_report_files && !o.out_file_name.empty()) || code == 1, "-f and -e are never both taken");
  fuzz::check(o.config_path.empty() || o.config_path.back() == '\\', "CONFIG_PATH ends in a backslash");
  fuzz::check(board.fake.open_count() == 0, "no descriptor left open");
  return 0;
}
