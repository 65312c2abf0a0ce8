// What every host shares: the names of the operations, for logs and fault enumeration.
#include "platform/host.h"

namespace zorvane {

// Maps each operation code to a string literal through one switch, so the returned pointer stays
// valid for the whole run and must not be freed or written to.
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
  }
  // Reached only by a value that matches no case above, such as an integer cast to HostOp; the
  // result is therefore never null and can be printed unchecked.
  return "?";
}

}  // namespace zorvane
