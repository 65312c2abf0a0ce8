#include "os/windows_links.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <winioctl.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "os/host.h"

namespace zorvane {
namespace {

// As many links as Linux follows in one name.
constexpr int kMaxLinks = 40;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

using Sid = std::vector<BYTE>;

std::string narrow(const std::wstring& w) {
  if (w.empty()) return std::string();
  int n = ::WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) ::WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

// The path as a person reads it: without the "\\?\" that lifts MAX_PATH.
std::wstring plain(std::wstring p) {
  if (p.compare(0, 8, L"\\\\?\\UNC\\") == 0) return L"\\\\" + p.substr(8);
  if (p.compare(0, 4, L"\\\\?\\") == 0) return p.substr(4);
  return p;
}

bool is_sep(wchar_t c) { return c == L'\\' || c == L'/'; }

// A symbolic link or a junction, as the host's lstat takes them.
bool is_link_tag(DWORD tag) { return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT; }

// How long the root of a whole path is ("C:\", "\\server\share\", with
// "\\?\" or "\\?\UNC\" before them): its folders start after it.
size_t root_length(const std::wstring& p) {
  size_t at = 0;
  bool unc = false;
  if (p.compare(0, 8, L"\\\\?\\UNC\\") == 0) {
    at = 8;
    unc = true;
  } else if (p.compare(0, 4, L"\\\\?\\") == 0 || p.compare(0, 4, L"\\\\.\\") == 0) {
    at = 4;
  } else if (p.size() >= 2 && is_sep(p[0]) && is_sep(p[1])) {
    at = 2;
    unc = true;
  }
  if (unc) {
    // server and share
    for (int part = 0; part < 2 && at < p.size(); ++part) {
      while (at < p.size() && !is_sep(p[at])) ++at;
      if (at < p.size()) ++at;
    }
    return at;
  }
  while (at < p.size() && !is_sep(p[at])) ++at;  // "C:", or "Volume{...}"
  return at < p.size() ? at + 1 : at;
}

std::wstring whole_path(const std::wstring& p) {
  DWORD n = ::GetFullPathNameW(p.c_str(), 0, nullptr, nullptr);
  if (n == 0) return p;
  std::wstring full(n, L'\0');
  n = ::GetFullPathNameW(p.c_str(), n, full.data(), nullptr);
  if (n == 0 || n >= full.size()) return p;
  full.resize(n);
  return full;
}

std::wstring folder_of(const std::wstring& p) {
  size_t end = p.size();
  while (end > 0 && is_sep(p[end - 1])) --end;
  while (end > 0 && !is_sep(p[end - 1])) --end;
  return p.substr(0, end);
}

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (ok()) ::CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

// Opens `path` to read its owner and attributes: the entry itself when
// `the_link_itself`, else what its links finally name.
HANDLE open_entry(const std::wstring& path, bool the_link_itself) {
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (the_link_itself ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  return ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES | READ_CONTROL, kShareAll, nullptr, OPEN_EXISTING, flags,
                       nullptr);
}

bool is_link(HANDLE h) {
  FILE_ATTRIBUTE_TAG_INFO tag;
  return ::GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag) &&
         (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && is_link_tag(tag.ReparseTag);
}

DWORD tag_of(HANDLE h) {
  FILE_ATTRIBUTE_TAG_INFO tag;
  return ::GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag) ? tag.ReparseTag : 0;
}

// The owner of an open file ({} when the file system does not tell).
Sid owner_of(HANDLE h) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  Sid sid;
  if (::GetSecurityInfo(h, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr, &sd) ==
          ERROR_SUCCESS &&
      owner != nullptr && ::IsValidSid(owner)) {
    sid.resize(::GetLengthSid(owner));
    ::CopySid(static_cast<DWORD>(sid.size()), sid.data(), owner);
  }
  if (sd != nullptr) ::LocalFree(sd);
  return sid;
}

// The user this process runs as.
const Sid& run_user() {
  static const Sid user = [] {
    Sid sid;
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return sid;
    DWORD n = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &n);
    std::vector<BYTE> buf(n);
    if (n > 0 && ::GetTokenInformation(token, TokenUser, buf.data(), n, &n)) {
      PSID s = reinterpret_cast<TOKEN_USER*>(buf.data())->User.Sid;
      sid.resize(::GetLengthSid(s));
      ::CopySid(static_cast<DWORD>(sid.size()), sid.data(), s);
    }
    ::CloseHandle(token);
    return sid;
  }();
  return user;
}

bool same(const Sid& a, const Sid& b) {
  return !a.empty() && !b.empty() && ::EqualSid(const_cast<BYTE*>(a.data()), const_cast<BYTE*>(b.data()));
}

// Windows' counterparts of root: the Administrators and SYSTEM.
bool is_root(const Sid& s) {
  if (s.empty()) return false;
  PSID p = const_cast<BYTE*>(s.data());
  return ::IsWellKnownSid(p, WinBuiltinAdministratorsSid) || ::IsWellKnownSid(p, WinLocalSystemSid);
}

// A user as diagnostics name it: DOMAIN\name, else the SID's text.
std::string sid_text(const Sid& s) {
  if (s.empty()) return "an owner the file system does not tell";
  PSID p = const_cast<BYTE*>(s.data());
  wchar_t name[256], domain[256];
  DWORD name_n = 256, domain_n = 256;
  SID_NAME_USE use;
  if (::LookupAccountSidW(nullptr, p, name, &name_n, domain, &domain_n, &use)) {
    std::wstring w = domain_n > 0 ? std::wstring(domain) + L"\\" + name : std::wstring(name);
    return narrow(w);
  }
  wchar_t* text = nullptr;
  if (!::ConvertSidToStringSidW(p, &text)) return "an owner the system cannot name";
  std::string t = narrow(text);
  ::LocalFree(text);
  return t;
}

// The layout of a symbolic link's and a junction's reparse data.
struct ReparseData {
  DWORD tag;
  WORD length;
  WORD reserved;
  WORD substitute_offset;
  WORD substitute_bytes;
  WORD print_offset;
  WORD print_bytes;
  // A symbolic link has a DWORD of flags here, a junction its names.
};
constexpr DWORD kSymlinkRelative = 1;

// Where the link open as `h` (at `link`) leads, as a whole path ("" when
// it cannot be read).
std::wstring target_of(HANDLE h, const std::wstring& link) {
  std::vector<BYTE> buf(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
  DWORD got = 0;
  if (!::DeviceIoControl(h, FSCTL_GET_REPARSE_POINT, nullptr, 0, buf.data(), static_cast<DWORD>(buf.size()), &got,
                         nullptr) ||
      got < sizeof(ReparseData)) {
    return L"";
  }
  ReparseData head;
  std::memcpy(&head, buf.data(), sizeof head);
  size_t names = sizeof head;
  DWORD flags = 0;
  if (head.tag == IO_REPARSE_TAG_SYMLINK) {
    if (got < names + sizeof flags) return L"";
    std::memcpy(&flags, buf.data() + names, sizeof flags);
    names += sizeof flags;
  } else if (head.tag != IO_REPARSE_TAG_MOUNT_POINT) {
    return L"";
  }
  if (names + head.substitute_offset + head.substitute_bytes > got) return L"";
  std::wstring t(head.substitute_bytes / sizeof(wchar_t), L'\0');
  std::memcpy(t.data(), buf.data() + names + head.substitute_offset, head.substitute_bytes);
  if ((flags & kSymlinkRelative) != 0) return whole_path(folder_of(link) + t);
  // "\??\C:\x" is "\\?\C:\x"; "\??\UNC\server\share" is "\\?\UNC\server\share".
  if (t.compare(0, 4, L"\\??\\") == 0) t = L"\\\\?\\" + t.substr(4);
  return t;
}

}  // namespace

int WindowsLinks::judge_way(const std::wstring& path, bool last_too) {
  const std::wstring full = whole_path(path);
  size_t at = root_length(full);
  while (at < full.size()) {
    size_t end = at;
    while (end < full.size() && !is_sep(full[end])) ++end;
    const bool last = end >= full.size() || full.find_first_not_of(L"\\/", end) == std::wstring::npos;
    if (last && !last_too) break;
    if (end > at) {
      const std::wstring folder = full.substr(0, end);
      const DWORD a = ::GetFileAttributesW(folder.c_str());
      if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        if (int e = judge_link(folder)) return e;
      }
    }
    at = end + 1;
  }
  return 0;
}

int WindowsLinks::judge_link(const std::wstring& first) {
  struct Link {
    std::wstring path;
    Sid owner;
    bool junction;
  };
  std::vector<Link> chain;
  std::wstring at = first;
  for (;;) {
    Handle h(open_entry(at, true));
    if (!h.ok() || !is_link(h.get())) break;
    if (chain.size() == kMaxLinks) return 0;  // the system refuses so long a chain itself
    chain.push_back({at, owner_of(h.get()), tag_of(h.get()) == IO_REPARSE_TAG_MOUNT_POINT});
    at = target_of(h.get(), at);
    if (at.empty()) break;  // the link's end is had from the system alone
  }
  if (chain.empty()) return 0;  // another kind of reparse point: a plain folder
  Handle end(open_entry(first, false));
  if (!end.ok()) return 0;  // a link to nothing: the operation fails on its own
  const Sid end_owner = owner_of(end.get());
  std::wstring end_path(MAX_PATH, L'\0');
  DWORD n = ::GetFinalPathNameByHandleW(end.get(), end_path.data(), static_cast<DWORD>(end_path.size()),
                                        FILE_NAME_NORMALIZED);
  if (n >= end_path.size()) {
    end_path.assign(n + 1, L'\0');
    n = ::GetFinalPathNameByHandleW(end.get(), end_path.data(), static_cast<DWORD>(end_path.size()),
                                    FILE_NAME_NORMALIZED);
  }
  end_path.resize(n < end_path.size() ? n : 0);
  if (end_path.empty()) end_path = at;
  for (const Link& l : chain) {
    if (same(l.owner, run_user()) || is_root(l.owner) || same(l.owner, end_owner)) continue;
    const char* kind = l.junction ? "junction" : "symbolic link";
    std::string text = "the folder " + narrow(plain(first)) + " on the way is ";
    text += l.path == first ? std::string("a ") + kind + " owned by " + sid_text(l.owner)
                            : std::string("a chain of links whose ") + kind + " " + narrow(plain(l.path)) +
                                  " is owned by " + sid_text(l.owner);
    text += " to " + narrow(plain(end_path)) + ", owned by " + sid_text(end_owner) +
            ": not followed, as a link is followed only when it belongs to the run's user (" +
            sid_text(run_user()) +
            "), to the Administrators, to SYSTEM or to the owner of what it names (icacls \"" +
            narrow(plain(l.path)) + "\" /setowner \"" + sid_text(end_owner) + "\" /L, or run as the board's owner)";
    refusal_ = text;
    return kUntrustedLink;
  }
  return 0;
}

}  // namespace zorvane
