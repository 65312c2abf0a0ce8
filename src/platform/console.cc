#include "platform/console.h"

#include <csignal>
#include <cstring>

#include "platform/console_os.h"
#include "platform/host_error.h"
#include "platform/path_resolver.h"

namespace zorvane {
namespace {

// The temporary files as fixed buffers, since a signal handler may neither
// allocate nor lock. A slot whose first byte is 0 is free.
constexpr int kTemporarySlots = 8;
constexpr size_t kPathMax = 4096;
char g_temporaries[kTemporarySlots][kPathMax];
// Set only once its path is whole, so that a handler never reads half a path.
volatile sig_atomic_t g_in_use[kTemporarySlots];

}  // namespace

void note_temporary(const std::string& host_path) {
  const std::string whole = shown_host_path(host_path);  // the handler must not depend on the directory
  if (whole.size() >= kPathMax) return;
  for (int i = 0; i < kTemporarySlots; ++i) {
    if (!g_in_use[i]) {
      std::memcpy(g_temporaries[i], whole.c_str(), whole.size() + 1);
      g_in_use[i] = 1;
      return;
    }
  }
}

void forget_temporary(const std::string& host_path) {
  const std::string whole = shown_host_path(host_path);
  for (int i = 0; i < kTemporarySlots; ++i) {
    if (g_in_use[i] && whole == g_temporaries[i]) g_in_use[i] = 0;
  }
}

void remove_temporaries() {
  for (int i = 0; i < kTemporarySlots; ++i) {
    if (g_in_use[i]) remove_at_once(g_temporaries[i]);
    g_in_use[i] = 0;
  }
}

void forget_temporaries() {
  for (int i = 0; i < kTemporarySlots; ++i) g_in_use[i] = 0;
}

DosError screen_write(std::string_view bytes, std::string* why) {
  int e = host().write_stdout(bytes.data(), bytes.size());
  if (e != 0 && why != nullptr) *why = host().error_text(e);
  return dos_error(e, true);
}

DosError system_date(HostDate* date, std::string* why) {
  int e = host().today(date);
  if (e != 0 && why != nullptr) *why = host().error_text(e);
  return dos_error(e);
}

void write_diagnostic(const std::string& prog, Severity severity, const std::string& text) {
  std::string line = (prog.empty() ? std::string("zorvane") : prog) +
                     (severity == Severity::kError ? ": error: " : ": warning: ") + text + "\n";
  host().write_stderr(line.data(), line.size());
}

}  // namespace zorvane
