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
  g_run.prog_name = "zorvane";
  int code = fuzz::contained([&] { parse_command_line(params); });
  fuzz::check(code == 0 || code == 1, "options end with 0 or with the usage text");
  if (code == 1) {
    fuzz::check(board.fake.out.find("Invalid Parameter - ") != std::string::npos, "the refused parameter is named");
  } else {
    fuzz::check(board.fake.out.empty(), "valid options write nothing");
  }
  fuzz::check(g_run.count >= 1 && g_run.count <= 100, "COUNT stays 1 to 100");
  fuzz::check(g_run.name_count <= 100, "at most 100 names");
  fuzz::check((g_run.outdev & ~3) == 0, "only the printer and file bits");
  fuzz::check(!(g_run.ind_flag && (g_run.outdev & 2)) || code == 1, "-f and -e are never both taken");
  fuzz::check(g_run.config_path.empty() || g_run.config_path.back() == '\\', "CONFIG_PATH ends in a backslash");
  fuzz::check(board.fake.open_count() == 0, "no descriptor left open");
  return 0;
}
