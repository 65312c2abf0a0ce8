// What every host shares: the one in use, and the names of the operations,
// for logs and fault enumeration. Each system's file defines real_host().
#include "os/host.h"

namespace zorvane {
namespace {

// The host installed by set_host (nullptr: the real machine).
Host* g_host = nullptr;

}  // namespace

Host& host() { return g_host != nullptr ? *g_host : real_host(); }

Host* set_host(Host* h) {
  Host* old = &host();
  g_host = h;
  return old;
}

const char* host_op_name(HostOp op) {
  switch (op) {
    case HostOp::kOpenRead: return "open_read";
    case HostOp::kOpenWrite: return "open_write";
    case HostOp::kRead: return "read";
    case HostOp::kWrite: return "write";
    case HostOp::kSeek: return "seek";
    case HostOp::kFstat: return "fstat";
    case HostOp::kFsync: return "fsync";
    case HostOp::kClose: return "close";
    case HostOp::kStat: return "stat";
    case HostOp::kListDir: return "list_dir";
    case HostOp::kRename: return "rename";
    case HostOp::kUnlink: return "unlink";
    case HostOp::kStdoutWrite: return "stdout_write";
    case HostOp::kSpawn: return "spawn";
    case HostOp::kWait: return "wait";
    case HostOp::kClock: return "clock";
    case HostOp::kLock: return "lock";
    case HostOp::kUnlock: return "unlock";
    case HostOp::kChmod: return "chmod";
    case HostOp::kChown: return "chown";
  }
  return "?";
}

}  // namespace zorvane
