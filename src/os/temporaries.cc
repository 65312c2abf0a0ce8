#include "os/temporaries.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <memory>
#include <vector>

#include "os/console_os.h"

namespace zorvane {
namespace {

// The slots are in fixed chunks that never move, reached through a fixed
// table, so that a handler walks them without a lock while the run adds
// more. A slot's buffer is kept for reuse rather than freed, so that a
// handler on another thread (Windows) never reads freed memory; a slot is
// read only while `in_use` is set, which is done once its path is whole.
constexpr size_t kChunkSlots = 1024;
constexpr size_t kMaxChunks = 4096;

struct Slot {
  char* path = nullptr;
  size_t capacity = 0;
  volatile sig_atomic_t in_use = 0;
};

Slot* volatile g_chunks[kMaxChunks];
volatile size_t g_chunk_count = 0;
// Free slots, and how many slots were ever handed out (the run's own thread only).
std::vector<TemporaryId> g_free;
// Buffers that slots have outgrown, kept for the same reason.
std::vector<std::unique_ptr<char[]>> g_retired;
size_t g_slots_made = 0;

volatile sig_atomic_t g_held = 0;
volatile sig_atomic_t g_held_code = 0;

Slot& slot(TemporaryId id) { return g_chunks[id / kChunkSlots][id % kChunkSlots]; }

}  // namespace

TemporaryId note_temporary(const std::string& whole) {
  TemporaryId id;
  if (!g_free.empty()) {
    id = g_free.back();
    g_free.pop_back();
  } else {
    if (g_slots_made == kChunkSlots * kMaxChunks) return kNoTemporary;
    if (g_slots_made % kChunkSlots == 0) {
      g_chunks[g_slots_made / kChunkSlots] = new Slot[kChunkSlots];
      std::atomic_signal_fence(std::memory_order_seq_cst);
      g_chunk_count = g_slots_made / kChunkSlots + 1;
    }
    id = g_slots_made++;
  }
  Slot& s = slot(id);
  if (s.capacity < whole.size() + 1) {
    // A bigger buffer; the smaller one is kept (see above).
    if (s.path != nullptr) g_retired.push_back(std::unique_ptr<char[]>(s.path));
    s.capacity = whole.size() + 1;
    s.path = new char[s.capacity];
  }
  std::memcpy(s.path, whole.c_str(), whole.size() + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  s.in_use = 1;
  return id;
}

void forget_temporary(TemporaryId id) {
  if (id == kNoTemporary || id >= g_slots_made) return;
  Slot& s = slot(id);
  if (!s.in_use) return;
  s.in_use = 0;
  g_free.push_back(id);
}

void remove_temporaries() {
  const size_t chunks = g_chunk_count;
  for (size_t c = 0; c < chunks; ++c) {
    Slot* chunk = g_chunks[c];
    for (size_t i = 0; i < kChunkSlots; ++i) {
      if (chunk[i].in_use) remove_at_once(chunk[i].path);
      chunk[i].in_use = 0;
    }
  }
}

void forget_temporaries() {
  const size_t chunks = g_chunk_count;
  for (size_t c = 0; c < chunks; ++c) {
    for (size_t i = 0; i < kChunkSlots; ++i) g_chunks[c][i].in_use = 0;
  }
  g_free.clear();
  for (size_t id = g_slots_made; id-- > 0;) g_free.push_back(id);
  g_held = 0;
  g_held_code = 0;
}

void hold_signals() {
  g_held_code = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_held = 1;
}

int release_signals() {
  g_held = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  return g_held_code;
}

bool signals_held() { return g_held != 0; }

void record_held_signal(int exit_code) {
  if (g_held_code == 0) g_held_code = exit_code;
}

}  // namespace zorvane
