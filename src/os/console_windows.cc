// The console's Windows side: Ctrl-C, Ctrl-Break and the console's close,
// logoff and shutdown events, the standard handles, and removing a
// temporary file from the handler (which Windows runs on a thread of its own).
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "os/console_os.h"
#include "os/temporaries.h"

namespace zorvane {
namespace {

// Ends the process at once, as _exit does: no destructors, no flushing.
[[noreturn]] void end_now(UINT code) {
  ::TerminateProcess(::GetCurrentProcess(), code);
  ::ExitProcess(code);
}

// While the run puts its files in place (on its own thread), the event
// only says how the run is to end: this thread waits until the files are
// all there and the run has ended so, or ends the process a while after.
[[noreturn]] void hold_until_released(UINT code) {
  record_held_signal(static_cast<int>(code));
  while (signals_held()) ::Sleep(10);
  ::Sleep(5000);
  end_now(code);
}

BOOL WINAPI on_console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      // The break key, as SIGINT on POSIX.
      if (signals_held()) hold_until_released(128 + 2);
      remove_temporaries();
      end_now(255);
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // The console goes away: as SIGTERM, 128 + 15.
      if (signals_held()) hold_until_released(128 + 15);
      remove_temporaries();
      end_now(128 + 15);
    default:
      return FALSE;
  }
}

}  // namespace

void remove_at_once(const char* host_path) {
  // A fixed buffer: the handler allocates nothing.
  static wchar_t wide[4096];
  int n = ::MultiByteToWideChar(CP_ACP, 0, host_path, -1, wide, static_cast<int>(sizeof wide / sizeof wide[0]));
  if (n > 0) ::DeleteFileW(wide);
}

void open_missing_standard_streams() {
  const DWORD which[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (DWORD w : which) {
    HANDLE h = ::GetStdHandle(w);
    // Missing, or a handle that takes no writes (a stream closed at start:
    // under Wine its number may even stand for another object of Wine's).
    DWORD none = 0;
    bool usable = h != nullptr && h != INVALID_HANDLE_VALUE &&
                  (w == STD_INPUT_HANDLE || ::WriteFile(h, "", 0, &none, nullptr) ||
                   ::GetLastError() != ERROR_INVALID_HANDLE);
    if (usable) continue;
    HANDLE null = ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (null != INVALID_HANDLE_VALUE) ::SetStdHandle(w, null);
  }
}

void install_signal_handlers() {
  ::SetConsoleCtrlHandler(on_console_event, TRUE);
  // A drive without a disk is "not ready" (error 152), never a dialog box.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

}  // namespace zorvane
