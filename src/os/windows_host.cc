// The real machine on Windows: every system call of the Windows build is in
// this file (and console_windows.cc, and windows_links.cc for the reparse
// points on a path's way). Host names are the board's bytes in
// the ANSI code page, turned into wide names for the wide-character calls,
// as DOSBox's host file calls do. Win32 error codes are turned into the
// errno values the rest of the program knows (see errno_of); error_text
// still gives Windows' own words for the code behind them.
#include "os/system_host.h"
#include "os/windows_links.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <winspool.h>

// The system's random bytes (RtlGenRandom, in advapi32).
extern "C" BOOLEAN NTAPI SystemFunction036(PVOID buffer, ULONG length);

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>

namespace zorvane {
namespace {

// Every open shares reading, writing and deleting, so that another process
// (the board, another run) can read, replace or remove a file this run holds.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// ---- Names -------------------------------------------------------------

std::wstring wide(const std::string& s) {
  if (s.empty()) return std::wstring();
  int n = ::MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) ::MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

std::string narrow(const wchar_t* w, size_t len) {
  if (len == 0) return std::string();
  int n = ::WideCharToMultiByte(CP_ACP, 0, w, static_cast<int>(len), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) ::WideCharToMultiByte(CP_ACP, 0, w, static_cast<int>(len), s.data(), n, nullptr, nullptr);
  return s;
}

std::string narrow(const std::wstring& w) { return narrow(w.data(), w.size()); }

// The wide name the calls are given. A path longer than MAX_PATH allows is
// given the "\\?\" prefix, which lifts that limit; as the prefix passes
// the path on untouched, it is made whole (and "\\" only) first.
std::wstring host_name(const std::string& path) {
  std::wstring w = wide(path);
  if (w.size() < MAX_PATH - 12 || w.compare(0, 4, L"\\\\?\\") == 0) return w;
  DWORD n = ::GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
  if (n == 0) return w;
  std::wstring full(n, L'\0');
  n = ::GetFullPathNameW(w.c_str(), n, full.data(), nullptr);
  if (n == 0 || n >= full.size()) return w;
  full.resize(n);
  if (full.compare(0, 4, L"\\\\?\\") == 0 || full.compare(0, 4, L"\\\\.\\") == 0) return full;
  if (full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

bool is_sep(wchar_t c) { return c == L'\\' || c == L'/'; }

// The folder part of a wide path ("" when it has none, or is a root).
std::wstring parent_of(const std::wstring& p) {
  size_t end = p.size();
  while (end > 0 && is_sep(p[end - 1])) --end;
  while (end > 0 && !is_sep(p[end - 1])) --end;
  size_t cut = end;
  while (cut > 0 && is_sep(p[cut - 1])) --cut;
  if (cut == 0 || (cut == 2 && p[1] == L':')) return end == 0 ? std::wstring() : p.substr(0, end);
  return p.substr(0, cut);
}

// A rename onto an entry that is there in another case replaces it under
// its own name, as the resolver's lookup of it would (NTFS would take the
// new name's case otherwise).
void keep_entry_case(std::wstring* to) {
  if (to->find_first_of(L"*?") != std::wstring::npos) return;
  WIN32_FIND_DATAW fd;
  HANDLE h = ::FindFirstFileExW(to->c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr, 0);
  if (h == INVALID_HANDLE_VALUE) return;
  ::FindClose(h);
  size_t cut = to->size();
  while (cut > 0 && !is_sep((*to)[cut - 1])) --cut;
  const std::wstring own = fd.cFileName;
  if (to->size() - cut == own.size() && to->compare(cut, std::wstring::npos, own) != 0 &&
      ::CompareStringOrdinal(to->c_str() + cut, static_cast<int>(own.size()), own.c_str(),
                             static_cast<int>(own.size()), TRUE) == CSTR_EQUAL) {
    to->replace(cut, std::wstring::npos, own);
  }
}

// Renames `from` onto `to` with POSIX semantics: an open file in the way
// is replaced all the same (its readers keep the old one). False where the
// system or the file system cannot.
bool posix_rename(const std::wstring& from, const std::wstring& to) {
  DWORD n = ::GetFullPathNameW(to.c_str(), 0, nullptr, nullptr);
  if (n == 0) return false;
  std::wstring full(n, L'\0');
  n = ::GetFullPathNameW(to.c_str(), n, full.data(), nullptr);
  if (n == 0 || n >= full.size()) return false;
  full.resize(n);
  // FILE_RENAME_INFO with its Flags (the layout of Windows 10's headers).
  struct RenameInfo {
    DWORD flags;
    HANDLE root;
    DWORD name_bytes;
    WCHAR name[1];
  };
  constexpr DWORD kReplaceIfExists = 0x1, kPosixSemantics = 0x2;
  // FileRenameInfoEx, which the headers name only for a Windows 10 target.
  const auto kRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
  std::vector<char> buf(offsetof(RenameInfo, name) + (full.size() + 1) * sizeof(WCHAR));
  auto* info = reinterpret_cast<RenameInfo*>(buf.data());
  info->flags = kReplaceIfExists | kPosixSemantics;
  info->root = nullptr;
  info->name_bytes = static_cast<DWORD>(full.size() * sizeof(WCHAR));
  std::memcpy(info->name, full.c_str(), (full.size() + 1) * sizeof(WCHAR));
  HANDLE h = ::CreateFileW(from.c_str(), DELETE | SYNCHRONIZE, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = ::SetFileInformationByHandle(h, kRenameInfoEx, buf.data(), static_cast<DWORD>(buf.size())) != 0;
  ::CloseHandle(h);
  return ok;
}

// ---- Errors ------------------------------------------------------------

// Win32 code -> errno, chosen so that dos_error() gives the DOS number a
// program on DOS would have seen (the manual page lists them).
int errno_of(DWORD code) {
  switch (code) {
    case ERROR_SUCCESS: return 0;
    case ERROR_FILE_NOT_FOUND: case ERROR_NO_MORE_FILES: return ENOENT;
    case ERROR_PATH_NOT_FOUND: case ERROR_INVALID_NAME: case ERROR_BAD_PATHNAME: case ERROR_DIRECTORY:
    case ERROR_FILENAME_EXCED_RANGE: case ERROR_INVALID_DRIVE: case ERROR_BAD_NETPATH: case ERROR_BAD_NET_NAME:
      return ENOTDIR;
    case ERROR_CANT_RESOLVE_FILENAME: return ELOOP;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_ACCESS_DENIED: case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION: case ERROR_CURRENT_DIRECTORY:
    case ERROR_PRIVILEGE_NOT_HELD:
      return EACCES;
    case ERROR_FILE_EXISTS: case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_NOT_READY: return ENXIO;
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_BROKEN_PIPE: case ERROR_NO_DATA: case ERROR_PIPE_NOT_CONNECTED: return EPIPE;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_NEGATIVE_SEEK: return EINVAL;
    default: return EIO;
  }
}

// A code of this program's own (bit 29: not the system's), for error_text.
constexpr DWORD kNoDefaultPrinter = 0x20000001;

// The last Win32 code behind each errno value, for error_text.
constexpr int kErrnoSlots = 256;
DWORD g_code_of[kErrnoSlots];

int failure(DWORD code) {
  int e = errno_of(code);
  if (e > 0 && e < kErrnoSlots) g_code_of[e] = code;
  return e;
}

int last_failure() { return failure(::GetLastError()); }

// An errno of the host's own, with no Win32 code behind it (POSIX's words then).
int bare(int e) {
  if (e > 0 && e < kErrnoSlots) g_code_of[e] = 0;
  return e;
}

// What POSIX says of a path that Windows finds no folder for: ENOENT when a
// folder on the way is missing, ENOTDIR when one of them is a file. The
// Win32 code stays the one error_text shows.
int path_failure(const std::wstring& path, DWORD code) {
  if (code != ERROR_PATH_NOT_FOUND && code != ERROR_DIRECTORY) return failure(code);
  int e = failure(code);
  for (std::wstring up = parent_of(path); !up.empty(); up = parent_of(up)) {
    DWORD a = ::GetFileAttributesW(up.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) {
      DWORD c = ::GetLastError();
      if (c == ERROR_FILE_NOT_FOUND || c == ERROR_PATH_NOT_FOUND) continue;
      return e;
    }
    int posix = (a & FILE_ATTRIBUTE_DIRECTORY) != 0 ? ENOENT : ENOTDIR;
    g_code_of[posix] = code;
    return posix;
  }
  g_code_of[ENOENT] = code;
  return ENOENT;
}

// ---- Times -------------------------------------------------------------

// 100 ns steps between 1601-01-01 and 1970-01-01.
constexpr int64_t kEpochSteps = 116444736000000000LL;

int64_t unix_seconds(const FILETIME& ft) {
  int64_t steps = (static_cast<int64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  int64_t d = steps - kEpochSteps;
  return d >= 0 ? d / 10000000 : -((-d + 9999999) / 10000000);
}

// ---- Open files --------------------------------------------------------

// What a small-int descriptor stands for: an open file, or a raw job on
// the default printer (the spooler's counterpart of a pipe to lp).
struct Slot {
  HANDLE file = INVALID_HANDLE_VALUE;
  HANDLE printer = nullptr;  // a spooler job when not null
  bool in_use = false;
  bool locked = false;  // a lock's own handle: its lock goes before it closes
};

// A lock is a byte far beyond any file's end, so that it keeps out only
// other runs that lock, never a reader of the file (Windows locks are
// mandatory for the bytes they cover).
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

void fill_info(const BY_HANDLE_FILE_INFORMATION& info, HostStat* st) {
  st->is_dir = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  st->is_regular = !st->is_dir && (info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) == 0;
  st->owner_writable = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) == 0;
  st->mode = st->is_dir ? 0755u : st->owner_writable ? 0644u : 0444u;
  st->size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  st->mtime = unix_seconds(info.ftLastWriteTime);
  st->device = info.dwVolumeSerialNumber;
  st->inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  st->nlink = info.nNumberOfLinks > 0 ? info.nNumberOfLinks : 1;
}

// A symbolic link or a junction: what POSIX calls a link. Other reparse
// points (placeholders of cloud files, deduplicated files) are plain files.
bool is_link_tag(DWORD tag) { return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT; }

// Fills *st from an open handle of any kind (disk file, device, pipe).
int stat_handle(HANDLE h, HostStat* st, bool as_link) {
  *st = HostStat();
  DWORD type = ::GetFileType(h);
  if (type != FILE_TYPE_DISK) {
    if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR) return last_failure();
    st->is_regular = false;
    st->mode = 0666;
    return 0;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(h, &info)) return last_failure();
  fill_info(info, st);
  if (as_link && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    FILE_ATTRIBUTE_TAG_INFO tag;
    if (::GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag) && is_link_tag(tag.ReparseTag)) {
      st->is_symlink = true;
      st->is_regular = false;
      st->is_dir = false;
      st->mode = 0777;
    }
  }
  return 0;
}

class WindowsHost final : public SystemHost {
 public:
  int do_open_read(const std::string& path, int* fd) override {
    const std::wstring w = host_name(path);
    if (int e = links_.judge_way(w, false)) return e;
    // Folders open too (as on POSIX), so that the caller can tell "is a directory".
    HANDLE h = ::CreateFileW(w.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return path_failure(w, ::GetLastError());
    return adopt(h, nullptr, fd);
  }
  int do_open_write(const std::string& path, WriteMode mode, int* fd) override {
    const std::wstring w = host_name(path);
    if (int e = links_.judge_way(w, false)) return e;
    DWORD access = GENERIC_WRITE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES;
    DWORD disposition = OPEN_ALWAYS;
    DWORD flags = FILE_ATTRIBUTE_NORMAL;
    switch (mode) {
      case WriteMode::kTruncate: break;
      case WriteMode::kAppend: access = FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE; break;
      case WriteMode::kCreateNew:
        disposition = CREATE_NEW;
        flags |= FILE_FLAG_OPEN_REPARSE_POINT;  // a link in the name's place is an entry, never followed
        break;
      case WriteMode::kInPlace: disposition = OPEN_EXISTING; break;
    }
    HANDLE h = ::CreateFileW(w.c_str(), access, kShareAll, nullptr, disposition, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) return path_failure(w, ::GetLastError());
    if (mode == WriteMode::kAppend && ::GetFileType(h) != FILE_TYPE_DISK) {
      // A device (LPT1) or a printer share takes plain writes, not appending.
      ::CloseHandle(h);
      h = ::CreateFileW(w.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (h == INVALID_HANDLE_VALUE) return path_failure(w, ::GetLastError());
    }
    if (mode == WriteMode::kTruncate && ::GetFileType(h) == FILE_TYPE_DISK) {
      // Emptied in place, as O_TRUNC does: the same file, not a new one.
      LARGE_INTEGER zero{};
      if (!::SetFilePointerEx(h, zero, nullptr, FILE_BEGIN) || !::SetEndOfFile(h)) {
        int e = last_failure();
        ::CloseHandle(h);
        return e;
      }
    }
    return adopt(h, nullptr, fd);
  }
  int read(int fd, void* buf, size_t n, size_t* got) override {
    HANDLE h = file_of(fd);
    if (h == INVALID_HANDLE_VALUE) return bare(EBADF);
    DWORD want = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
    DWORD r = 0;
    if (!::ReadFile(h, buf, want, &r, nullptr)) {
      DWORD code = ::GetLastError();
      if (code == ERROR_HANDLE_EOF || code == ERROR_BROKEN_PIPE) r = 0;  // the end, as read() sees it
      else return failure(code);
    }
    *got = r;
    return 0;
  }
  int write(int fd, const void* buf, size_t n) override {
    std::lock_guard<std::mutex> hold(mu_);
    Slot* s = slot(fd);
    if (s == nullptr) return bare(EBADF);
    if (s->printer != nullptr) return spool_write(s->printer, buf, n);
    return write_handle(s->file, buf, n);
  }
  int seek(int fd, uint64_t offset) override {
    HANDLE h = file_of(fd);
    if (h == INVALID_HANDLE_VALUE) return bare(EBADF);
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(offset);
    return ::SetFilePointerEx(h, to, nullptr, FILE_BEGIN) ? 0 : last_failure();
  }
  int fstat(int fd, HostStat* st) override {
    HANDLE h = file_of(fd);
    if (h == INVALID_HANDLE_VALUE) return bare(EBADF);
    return stat_handle(h, st, false);
  }
  int fsync(int fd) override {
    HANDLE h = file_of(fd);
    if (h == INVALID_HANDLE_VALUE) return bare(EBADF);
    if (::GetFileType(h) != FILE_TYPE_DISK) return bare(EINVAL);  // a device or pipe: nothing to wait for
    return ::FlushFileBuffers(h) ? 0 : last_failure();
  }
  int close(int fd) override {
    std::lock_guard<std::mutex> hold(mu_);
    Slot* s = slot(fd);
    if (s == nullptr) return bare(EBADF);
    int e = 0;
    // A spooler job outlives its descriptor, as lp outlives its pipe: wait_child ends it.
    if (s->printer == nullptr && !::CloseHandle(s->file)) e = last_failure();
    *s = Slot();
    return e;
  }
  int do_stat(const std::string& path, HostStat* st) override { return stat_path(path, st, false); }
  int do_lstat(const std::string& path, HostStat* st) override { return stat_path(path, st, true); }
  // Reparse data is not read here: a link is followed by real_path alone.
  int do_read_link(const std::string&, std::string*) override { return plain_error(ENOSYS); }
  int do_real_path(const std::string& path, std::string* resolved) override {
    const std::wstring w = host_name(path);
    if (int e = links_.judge_way(w, false)) return e;
    HANDLE h = ::CreateFileW(w.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return path_failure(w, ::GetLastError());
    std::wstring buf(MAX_PATH, L'\0');
    DWORD n = ::GetFinalPathNameByHandleW(h, buf.data(), static_cast<DWORD>(buf.size()), FILE_NAME_NORMALIZED);
    if (n >= buf.size()) {
      buf.assign(n + 1, L'\0');
      n = ::GetFinalPathNameByHandleW(h, buf.data(), static_cast<DWORD>(buf.size()), FILE_NAME_NORMALIZED);
    }
    int e = n == 0 ? last_failure() : 0;
    ::CloseHandle(h);
    if (e != 0) return e;
    buf.resize(n);
    // "\\?\C:\x" is "C:\x"; "\\?\UNC\server\share" is "\\server\share".
    if (buf.compare(0, 8, L"\\\\?\\UNC\\") == 0) buf = L"\\\\" + buf.substr(8);
    else if (buf.compare(0, 4, L"\\\\?\\") == 0) buf = buf.substr(4);
    *resolved = narrow(buf);
    return 0;
  }
  int chmod(int fd, unsigned mode) override {
    // No permission bits: only "not writable by the owner" has a Windows
    // counterpart, the read-only attribute.
    HANDLE h = file_of(fd);
    if (h == INVALID_HANDLE_VALUE) return bare(EBADF);
    if (::GetFileType(h) != FILE_TYPE_DISK) return 0;
    FILE_BASIC_INFO info;
    if (!::GetFileInformationByHandleEx(h, FileBasicInfo, &info, sizeof info)) return last_failure();
    DWORD attrs = info.FileAttributes;
    if ((mode & 0200) != 0) attrs &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    else attrs |= FILE_ATTRIBUTE_READONLY;
    if (attrs == info.FileAttributes) return 0;
    if (attrs == 0) attrs = FILE_ATTRIBUTE_NORMAL;
    info.FileAttributes = attrs;
    info.CreationTime.QuadPart = info.LastAccessTime.QuadPart = info.LastWriteTime.QuadPart =
        info.ChangeTime.QuadPart = 0;  // 0: left as they are
    return ::SetFileInformationByHandle(h, FileBasicInfo, &info, sizeof info) ? 0 : last_failure();
  }
  // Every file is root's here (user_id), so no owner is ever handed on.
  int chown(int fd, unsigned, unsigned) override { return file_of(fd) == INVALID_HANDLE_VALUE ? bare(EBADF) : 0; }
  int do_list_dir(const std::string& path, std::vector<std::string>* names) override {
    std::wstring dir = host_name(path);
    // A folder listed is one on the way of every name in it: judged as one.
    if (int e = links_.judge_way(dir, true)) return e;
    std::wstring pattern = dir;
    if (!is_sep(pattern.back())) pattern += L'\\';  // "C:" too: its root, as host_join has it
    pattern += L'*';
    WIN32_FIND_DATAW fd;
    HANDLE h = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr,
                                  FIND_FIRST_EX_LARGE_FETCH);
    if (h == INVALID_HANDLE_VALUE) {
      DWORD code = ::GetLastError();
      if (code == ERROR_FILE_NOT_FOUND) return 0;  // an empty root: nothing but itself
      DWORD a = ::GetFileAttributesW(dir.c_str());
      if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        failure(code);
        g_code_of[ENOTDIR] = code;
        return ENOTDIR;
      }
      if (a == INVALID_FILE_ATTRIBUTES) return path_failure(dir + L"\\*", ::GetLastError() == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : code);
      return failure(code);
    }
    int e = 0;
    do {
      const wchar_t* n = fd.cFileName;
      if (std::wcscmp(n, L".") == 0 || std::wcscmp(n, L"..") == 0) continue;
      names->push_back(narrow(n, std::wcslen(n)));
    } while (::FindNextFileW(h, &fd));
    DWORD code = ::GetLastError();
    if (code != ERROR_NO_MORE_FILES) e = failure(code);
    ::FindClose(h);
    return e;
  }
  int do_rename(const std::string& from, const std::string& to) override {
    const std::wstring f = host_name(from);
    std::wstring t = host_name(to);
    if (int e = links_.judge_way(f, false)) return e;
    if (int e = links_.judge_way(t, false)) return e;
    keep_entry_case(&t);
    constexpr DWORD kFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    if (::MoveFileExW(f.c_str(), t.c_str(), kFlags)) return 0;
    DWORD code = ::GetLastError();
    // A file that another process holds open cannot be replaced so; POSIX
    // semantics (Windows 10 on NTFS) replace it as Linux does.
    if (code == ERROR_ACCESS_DENIED && posix_rename(f, t)) return 0;
    // POSIX replaces a file whatever its mode; Windows refuses a read-only
    // one, so the attribute is lifted for the replace (and put back if it fails).
    DWORD a = ::GetFileAttributesW(t.c_str());
    if (code == ERROR_ACCESS_DENIED && a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY) != 0 &&
        (a & FILE_ATTRIBUTE_DIRECTORY) == 0 && ::SetFileAttributesW(t.c_str(), a & ~FILE_ATTRIBUTE_READONLY)) {
      if (::MoveFileExW(f.c_str(), t.c_str(), kFlags)) return 0;
      code = ::GetLastError();
      ::SetFileAttributesW(t.c_str(), a);
    }
    return path_failure(code == ERROR_PATH_NOT_FOUND && ::GetFileAttributesW(f.c_str()) == INVALID_FILE_ATTRIBUTES ? f : t,
                        code);
  }
  int do_unlink(const std::string& path) override {
    const std::wstring w = host_name(path);
    if (int e = links_.judge_way(w, false)) return e;
    if (::DeleteFileW(w.c_str())) return 0;
    DWORD code = ::GetLastError();
    // As for rename: POSIX removes a read-only file too.
    DWORD a = ::GetFileAttributesW(w.c_str());
    if (code == ERROR_ACCESS_DENIED && a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY) != 0 &&
        (a & FILE_ATTRIBUTE_DIRECTORY) == 0 && ::SetFileAttributesW(w.c_str(), a & ~FILE_ATTRIBUTE_READONLY)) {
      if (::DeleteFileW(w.c_str())) return 0;
      code = ::GetLastError();
      ::SetFileAttributesW(w.c_str(), a);
    }
    return path_failure(w, code);
  }
  int write_stdout(const void* buf, size_t n) override {
    HANDLE h = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (h == INVALID_HANDLE_VALUE || h == nullptr) return bare(EBADF);
    return write_handle(h, buf, n);
  }
  // The Windows build starts no program: its printer is the spooler's.
  int spawn_writer(const std::vector<std::string>&, int*, int*) override { return bare(ENOENT); }
  int open_default_printer(int* fd, int* job) override {
    std::wstring name;
    DWORD len = 0;
    ::GetDefaultPrinterW(nullptr, &len);
    if (len == 0) {
      DWORD code = ::GetLastError();
      if (code != ERROR_FILE_NOT_FOUND) return failure(code);
      g_code_of[ENOENT] = kNoDefaultPrinter;  // Windows' words would be "file not found"
      return ENOENT;
    }
    name.assign(len, L'\0');
    if (!::GetDefaultPrinterW(name.data(), &len)) return last_failure();
    name.resize(std::wcslen(name.c_str()));
    HANDLE printer = nullptr;
    if (!::OpenPrinterW(name.data(), &printer, nullptr)) return last_failure();
    DOC_INFO_1W doc{};
    wchar_t title[] = L"zorvane";
    wchar_t raw[] = L"RAW";
    doc.pDocName = title;
    doc.pDatatype = raw;
    if (::StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc)) == 0) {
      int e = last_failure();
      ::ClosePrinter(printer);
      return e;
    }
    if (!::StartPagePrinter(printer)) {
      int e = last_failure();
      ::EndDocPrinter(printer);
      ::ClosePrinter(printer);
      return e;
    }
    std::lock_guard<std::mutex> hold(mu_);
    int e = adopt_locked(INVALID_HANDLE_VALUE, printer, fd);
    if (e != 0) {
      ::AbortPrinter(printer);
      ::ClosePrinter(printer);
      return e;
    }
    *job = next_job_++;
    jobs_.push_back(Job{*job, printer});
    return 0;
  }
  int wait_child(int pid, int* status) override {
    // The job is handed to the spooler: the page and the document end, and
    // the printer is let go. A failure there is the job's failure.
    std::lock_guard<std::mutex> hold(mu_);
    for (size_t i = 0; i < jobs_.size(); ++i) {
      if (jobs_[i].pid != pid) continue;
      HANDLE printer = jobs_[i].printer;
      jobs_.erase(jobs_.begin() + static_cast<std::ptrdiff_t>(i));
      int e = 0;
      if (!::EndPagePrinter(printer)) e = last_failure();
      if (!::EndDocPrinter(printer) && e == 0) e = last_failure();
      if (!::ClosePrinter(printer) && e == 0) e = last_failure();
      *status = 0;
      return e;
    }
    return bare(ECHILD);
  }
  int try_lock(int fd, int* lock) override {
    HANDLE h = file_of(fd);
    if (h == INVALID_HANDLE_VALUE) return bare(EBADF);
    // A handle of its own for the same open file: the lock stays while it is open.
    HANDLE own = INVALID_HANDLE_VALUE;
    if (!::DuplicateHandle(::GetCurrentProcess(), h, ::GetCurrentProcess(), &own, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
      return last_failure();
    }
    OVERLAPPED at{};
    at.OffsetHigh = kLockOffsetHigh;
    if (!::LockFileEx(own, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
      DWORD code = ::GetLastError();
      ::CloseHandle(own);
      if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) {
        g_code_of[EWOULDBLOCK] = code;
        return EWOULDBLOCK;  // held by another
      }
      if (code == ERROR_INVALID_FUNCTION || code == ERROR_NOT_SUPPORTED) {
        failure(code);
        g_code_of[ENOLCK] = code;
        return ENOLCK;  // the file system cannot lock
      }
      return failure(code);
    }
    std::lock_guard<std::mutex> hold(mu_);
    int e = adopt_locked(own, nullptr, lock);
    if (e != 0) {
      ::UnlockFileEx(own, 0, 1, 0, &at);
      ::CloseHandle(own);
      return e;
    }
    slot(*lock)->locked = true;
    return 0;
  }
  int unlock(int lock) override {
    // The lock belongs to the open file, which the descriptor the lock was
    // taken on may still hold open: released outright, then the handle closed.
    {
      std::lock_guard<std::mutex> hold(mu_);
      Slot* s = slot(lock);
      if (s == nullptr || !s->locked) return bare(EBADF);
      OVERLAPPED at{};
      at.OffsetHigh = kLockOffsetHigh;
      ::UnlockFileEx(s->file, 0, 1, 0, &at);
    }
    return close(lock);
  }
  int steady_ms(uint64_t* ms) override {
    *ms = ::GetTickCount64();
    return 0;
  }
  int sleep_ms(unsigned ms) override {
    ::Sleep(ms);
    return 0;
  }
  int today(HostDate* date) override {
    SYSTEMTIME t;
    ::GetLocalTime(&t);
    date->year = t.wYear;
    date->month = t.wMonth;
    date->day = t.wDay;
    return 0;
  }
  int local_now(HostDateTime* now) override {
    SYSTEMTIME local, utc;
    ::GetLocalTime(&local);
    ::GetSystemTime(&utc);
    FILETIME lf, uf;
    if (!::SystemTimeToFileTime(&local, &lf) || !::SystemTimeToFileTime(&utc, &uf)) return last_failure();
    auto steps = [](const FILETIME& f) {
      return static_cast<int64_t>((static_cast<uint64_t>(f.dwHighDateTime) << 32) | f.dwLowDateTime);
    };
    // 100 ns steps, rounded to whole minutes (the two readings are a moment apart).
    const int64_t diff = steps(lf) - steps(uf);
    now->utc_offset_minutes = static_cast<int>((diff + (diff >= 0 ? 300000000 : -300000000)) / 600000000);
    now->date = HostDate{local.wYear, local.wMonth, local.wDay};
    now->hour = local.wHour;
    now->minute = local.wMinute;
    now->second = local.wSecond;
    return 0;
  }
  int local_date(int64_t t, HostDate* date) override {
    if (t < -11644473600LL || t > 910692730085LL) return bare(EOVERFLOW);
    int64_t steps = t * 10000000 + kEpochSteps;
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(steps & 0xFFFFFFFF);
    ft.dwHighDateTime = static_cast<DWORD>(steps >> 32);
    SYSTEMTIME utc, local;
    // The zone's rules for that date (daylight saving as it was then).
    if (!::FileTimeToSystemTime(&ft, &utc)) return last_failure();
    if (!::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
      FILETIME lft;
      if (!::FileTimeToLocalFileTime(&ft, &lft) || !::FileTimeToSystemTime(&lft, &local)) return last_failure();
    }
    date->year = local.wYear;
    date->month = local.wMonth;
    date->day = local.wDay;
    return 0;
  }
  void write_stderr(const void* buf, size_t n) override {
    HANDLE h = ::GetStdHandle(STD_ERROR_HANDLE);
    if (h != INVALID_HANDLE_VALUE && h != nullptr) write_handle(h, buf, n);
  }
  std::string error_text(int host_errno) override {
    if (host_errno == kUntrustedLink) return links_.refusal();
    DWORD code = host_errno > 0 && host_errno < kErrnoSlots ? g_code_of[host_errno] : 0;
    if (code == 0) return posix_text(host_errno);
    if (code == kNoDefaultPrinter) return "Windows has no default printer";
    wchar_t* text = nullptr;
    DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                               nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (n == 0 || text == nullptr) return "Windows error " + std::to_string(code);
    std::string s = narrow(text, n);
    ::LocalFree(text);
    // One line without the closing full stop, as the POSIX texts are.
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '.')) s.pop_back();
    return s;
  }
  int do_change_dir(const std::string& path) override {
    // The folder entered is one on the way of every relative name after.
    const std::wstring w = host_name(path);
    if (int e = links_.judge_way(w, true)) return e;
    return ::SetCurrentDirectoryW(w.c_str()) ? 0 : last_failure();
  }
  std::string current_dir() override {
    DWORD n = ::GetCurrentDirectoryW(0, nullptr);
    if (n == 0) return std::string();
    std::wstring buf(n, L'\0');
    DWORD got = ::GetCurrentDirectoryW(n, buf.data());
    if (got == 0 || got >= n) return std::string();
    buf.resize(got);
    return narrow(buf);
  }
  int process_id() override { return static_cast<int>(::GetCurrentProcessId()); }
  // No owners as POSIX numbers them: every file and the run are root's (0),
  // so that the rules on owners change nothing here.
  unsigned user_id() override { return 0; }
  unsigned group_id() override { return 0; }
  std::string user_name(unsigned) override { return ""; }
  // Windows writes a file's data when it is flushed by itself: no call makes
  // a whole volume's reach the disk and tells of a failure.
  int sync_file_system(const std::string&) override { return bare(ENOSYS); }
  bool syncs_file_systems() override { return false; }
  // A rename is in the volume's journal once it returns.
  int sync_folder(const std::string&) override { return 0; }
  // A folder takes no lock here: CONFIG.BBS itself, locked beyond its end
  // (try_lock), where no reader of its bytes meets the lock.
  int open_lock_target(const std::string& config_path, int* fd) override { return open_read(config_path, fd); }
  std::string lock_holder(int) override { return ""; }
  int truncate(int fd, uint64_t size) override {
    HANDLE h = file_of(fd);
    if (h == INVALID_HANDLE_VALUE) return bare(EBADF);
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(size);
    return ::SetFilePointerEx(h, to, nullptr, FILE_BEGIN) && ::SetEndOfFile(h) ? 0 : last_failure();
  }
  int write_waiting(int fd, const void* buf, size_t n, unsigned) override { return write(fd, buf, n); }
  uint64_t random_number() override {
    uint64_t n = 0;
    if (!SystemFunction036(&n, sizeof n)) {
      LARGE_INTEGER t;
      ::QueryPerformanceCounter(&t);
      n = static_cast<uint64_t>(t.QuadPart) * 0x9E3779B97F4A7C15ULL ^ ::GetCurrentProcessId();
    }
    return n;
  }
  std::string last_refusal() override { return links_.refusal(); }
  bool get_env(const std::string& name, std::string* value) override {
    const std::wstring w = wide(name);
    DWORD n = ::GetEnvironmentVariableW(w.c_str(), nullptr, 0);
    if (n == 0) {
      if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return false;
      value->clear();  // set, and empty
      return true;
    }
    std::wstring buf(n, L'\0');
    DWORD got = ::GetEnvironmentVariableW(w.c_str(), buf.data(), n);
    if (got >= n) return false;
    buf.resize(got);
    *value = narrow(buf);
    return true;
  }

 private:
  struct Job {
    int pid;
    HANDLE printer;
  };

  // Descriptors start at 3, so that none looks like a standard stream.
  static constexpr int kFirstFd = 3;

  Slot* slot(int fd) {
    if (fd < kFirstFd || static_cast<size_t>(fd - kFirstFd) >= slots_.size()) return nullptr;
    Slot& s = slots_[static_cast<size_t>(fd - kFirstFd)];
    return s.in_use ? &s : nullptr;
  }
  HANDLE file_of(int fd) {
    std::lock_guard<std::mutex> hold(mu_);
    Slot* s = slot(fd);
    return s != nullptr && s->printer == nullptr ? s->file : INVALID_HANDLE_VALUE;
  }
  int adopt(HANDLE h, HANDLE printer, int* fd) {
    std::lock_guard<std::mutex> hold(mu_);
    int e = adopt_locked(h, printer, fd);
    if (e != 0) ::CloseHandle(h);
    return e;
  }
  int adopt_locked(HANDLE h, HANDLE printer, int* fd) {
    for (size_t i = 0; i < slots_.size(); ++i) {
      if (!slots_[i].in_use) {
        slots_[i] = Slot{h, printer, true};
        *fd = kFirstFd + static_cast<int>(i);
        return 0;
      }
    }
    if (slots_.size() >= kMaxOpen) return bare(EMFILE);
    slots_.push_back(Slot{h, printer, true});
    *fd = kFirstFd + static_cast<int>(slots_.size() - 1);
    return 0;
  }
  int plain_error(int e) override { return bare(e); }
  WindowsLinks links_;
  // One call writes at most this much.
  static DWORD chunk_of(size_t n) { return n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n); }
  int write_handle(HANDLE h, const void* buf, size_t n) {
    return write_all(buf, n, [h](const char* p, size_t left, size_t* done) {
      DWORD did = 0;
      if (!::WriteFile(h, p, chunk_of(left), &did, nullptr)) return last_failure();
      *done = did;
      return 0;
    });
  }
  int spool_write(HANDLE printer, const void* buf, size_t n) {
    return write_all(buf, n, [printer](const char* p, size_t left, size_t* done) {
      DWORD did = 0;
      if (!::WritePrinter(printer, const_cast<char*>(p), chunk_of(left), &did)) return last_failure();
      *done = did;
      return 0;
    });
  }
  static std::string posix_text(int e) {
    switch (e) {
      case EWOULDBLOCK: return "Resource temporarily unavailable";
      case ENOLCK: return "No locks available";
      case EOVERFLOW: return "Value too large for defined data type";
      case ECHILD: return "No child processes";
      default: return std::strerror(e);
    }
  }
  int stat_path(const std::string& path, HostStat* st, bool as_link) {
    const std::wstring w = host_name(path);
    if (int e = links_.judge_way(w, false)) return e;
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (as_link ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    HANDLE h = ::CreateFileW(w.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      DWORD code = ::GetLastError();
      // Some entries cannot be opened even for their attributes (a file
      // in use by the system): their directory entry still tells enough.
      WIN32_FILE_ATTRIBUTE_DATA data;
      if ((code == ERROR_SHARING_VIOLATION || code == ERROR_ACCESS_DENIED) &&
          ::GetFileAttributesExW(w.c_str(), GetFileExInfoStandard, &data)) {
        BY_HANDLE_FILE_INFORMATION info{};
        info.dwFileAttributes = data.dwFileAttributes;
        info.ftLastWriteTime = data.ftLastWriteTime;
        info.nFileSizeHigh = data.nFileSizeHigh;
        info.nFileSizeLow = data.nFileSizeLow;
        *st = HostStat();
        fill_info(info, st);
        return 0;
      }
      return path_failure(w, code);
    }
    int e = stat_handle(h, st, as_link);
    ::CloseHandle(h);
    return e;
  }

  static constexpr size_t kMaxOpen = 8192;
  std::mutex mu_;
  std::vector<Slot> slots_;
  std::vector<Job> jobs_;
  int next_job_ = 1;
};

WindowsHost g_real;

}  // namespace

Host& real_host() { return g_real; }

bool default_printer_is_spooled() { return true; }

}  // namespace zorvane
