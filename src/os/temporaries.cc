#include "os/temporaries.h"

#include <csignal>
#include <cstring>

#include "os/console_os.h"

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

void note_temporary(const std::string& whole) {
  if (whole.size() >= kPathMax) return;
  for (int i = 0; i < kTemporarySlots; ++i) {
    if (!g_in_use[i]) {
      std::memcpy(g_temporaries[i], whole.c_str(), whole.size() + 1);
      g_in_use[i] = 1;
      return;
    }
  }
}

void forget_temporary(const std::string& whole) {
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

}  // namespace zorvane
