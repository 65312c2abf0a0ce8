/*
 * Reads the board's configuration record into a fixed buffer and decodes it, with the file's
 * identity handed to board_files before the size is taken and a failed size, read or close fatal
 * at its own site.
 */
#include "driver/config.h"

#include <array>
#include <cstdint>
#include <string>

#include "base/config_record.h"
#include "base/run_end.h"
#include "dos/console.h"
#include "dos/dos_file.h"
#include "report/output.h"

namespace zorvane {

ConfigRecord read_config(const std::string& config_path, const std::string& prog_name, BoardFiles& board_files,
                         std::string* host_path) {
  std::string name = config_path + kConfigName;
  DosFile f;
  if (f.open_read(name)) {
    write_screen_line("Error - Can't find config file  --> " + name, false);
    write_diagnostic(prog_name, Severity::kError,
                     "cannot open the configuration file " + f.failure() + "; -i= names its directory");
    early_end();
  }
  board_files.add(f.identity());
  if (host_path != nullptr) *host_path = f.host_path();
  uint64_t size = 0;
  if (DosError e = f.size(&size)) fatal(e, Site::kConfigSize, f.failure());
  // A file of 846 bytes gives want = 846 and one of 3000 gives the record size, so the read cannot
  // overrun buf.
  size_t want = size < kConfigRecordSize ? static_cast<size_t>(size) : kConfigRecordSize;
  std::array<uint8_t, kConfigRecordSize> buf{};
  if (DosError e = f.read(buf.data(), want)) fatal(e, Site::kConfigRead, f.failure());
  if (DosError e = f.close()) fatal(e, Site::kConfigClose, f.failure());
  return decode_config(buf.data(), want);
}

}  // namespace zorvane
