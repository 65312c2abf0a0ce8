#include "platform/dos_file.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/dos_error.h"
#include "platform/path_resolver.h"

namespace zorvane {
namespace {

constexpr size_t kBlock = DosFile::kBlock;

void ensure_buffer(DosFile& f) {
  if (!f.buffer) f.buffer.reset(new uint8_t[kBlock]);
}

int flush_writes(DosFile& f) {
  if (!f.buffered_writes || f.len == 0) return 0;
  int e = host().write(f.fd, f.buffer.get(), f.len);
  f.len = 0;
  return e != 0 ? dos_error(e, true) : 0;
}

// Refills the read buffer; leaves len == 0 at the end of the file.
int refill(DosFile& f) {
  f.offset += f.len;
  f.pos = 0;
  f.len = 0;
  ensure_buffer(f);
  size_t got = 0;
  if (int e = host().read(f.fd, f.buffer.get(), kBlock, &got)) return dos_error(e);
  f.len = got;
  return 0;
}

}  // namespace

DosFile::~DosFile() {
  if (fd >= 0) host().close(fd);
}

DosFile::DosFile(DosFile&& other) noexcept
    : fd(other.fd),
      host_path(std::move(other.host_path)),
      buffered_writes(other.buffered_writes),
      buffer(std::move(other.buffer)),
      pos(other.pos),
      len(other.len),
      offset(other.offset) {
  other.fd = -1;
}

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    if (fd >= 0) host().close(fd);
    fd = other.fd;
    host_path = std::move(other.host_path);
    buffered_writes = other.buffered_writes;
    buffer = std::move(other.buffer);
    pos = other.pos;
    len = other.len;
    offset = other.offset;
    other.fd = -1;
  }
  return *this;
}

int dos_open_read(const std::string& dos_name, DosFile* f) {
  std::string path;
  if (int e = resolve_existing(dos_name, &path)) return e;
  int fd = -1;
  if (int e = host().open_read(path, &fd)) return dos_error(e);
  HostStat st;
  int e = host().fstat(fd, &st);
  if (e != 0 || !st.is_regular) {
    host().close(fd);
    return e != 0 ? dos_error(e) : kDosAccessDenied;
  }
  f->fd = fd;
  f->host_path = path;
  f->buffered_writes = false;
  f->pos = f->len = 0;
  f->offset = 0;
  return 0;
}

namespace {

// Creates or empties the file at a resolved host path.
int create_at(const std::string& path, DosFile* f, bool buffered) {
  int fd = -1;
  if (int e = host().open_write(path, WriteMode::kTruncate, &fd)) return dos_error(e);
  f->fd = fd;
  f->host_path = path;
  f->buffered_writes = buffered;
  if (buffered) ensure_buffer(*f);
  f->pos = f->len = 0;
  f->offset = 0;
  return 0;
}

}  // namespace

int dos_create(const std::string& dos_name, DosFile* f, bool buffered) {
  std::string path;
  bool exists = false;
  if (int e = resolve_for_create(dos_name, &path, &exists)) return e;
  return create_at(path, f, buffered);
}

int dos_create_new(const std::string& dos_name, DosFile* f, bool buffered) {
  std::string path;
  bool exists = false;
  if (int e = resolve_for_create(dos_name, &path, &exists)) return e;
  if (exists) {
    if (int e = host().unlink(path)) return dos_error(e);
    return dos_create(dos_name, f, buffered);
  }
  // The usual case, nothing of that name: the lookup just made is the one
  // dos_create would make again.
  return create_at(path, f, buffered);
}

int dos_open_append_host(const std::string& host_path, DosFile* f) {
  int fd = -1;
  if (int e = host().open_write(host_path, WriteMode::kAppend, &fd)) return dos_error(e);
  f->fd = fd;
  f->host_path = host_path;
  f->buffered_writes = false;
  f->pos = f->len = 0;
  return 0;
}

// The general case of dos_read_some (inline in the header).
int dos_read_some_refill(DosFile& f, void* buf, size_t n, size_t* got) {
  uint8_t* out = static_cast<uint8_t*>(buf);
  *got = 0;
  while (*got < n) {
    if (f.pos == f.len) {
      if (int e = refill(f)) return e;
      if (f.len == 0) break;
    }
    size_t take = f.len - f.pos;
    if (take > n - *got) take = n - *got;
    std::memcpy(out + *got, f.buffer.get() + f.pos, take);
    f.pos += take;
    *got += take;
  }
  return 0;
}

int dos_read(DosFile& f, void* buf, size_t n) {
  if (n == 0) return 0;  // memcpy may not be given the null of an unallocated buffer
  if (f.len - f.pos >= n) {
    std::memcpy(buf, f.buffer.get() + f.pos, n);
    f.pos += n;
    return 0;
  }
  size_t got = 0;
  if (int e = dos_read_some(f, buf, n, &got)) return e;
  return got == n ? 0 : kDosReadPastEnd;
}

// The slow half of dos_read_view (inline in the header): the record is not
// wholly in the buffer.
int dos_read_view_refill(DosFile& f, size_t n, const uint8_t** p) {
  if (n > kBlock) return kDosReadPastEnd;
  // The record runs past the buffer: move its start to the front and read
  // on behind it, so that it lies whole in the buffer.
  ensure_buffer(f);
  size_t tail = f.len - f.pos;
  if (tail > 0 && f.pos > 0) std::memmove(f.buffer.get(), f.buffer.get() + f.pos, tail);
  f.offset += f.pos;
  f.pos = 0;
  f.len = tail;
  while (f.len < n) {
    size_t got = 0;
    if (int e = host().read(f.fd, f.buffer.get() + f.len, kBlock - f.len, &got)) return dos_error(e);
    if (got == 0) {
      f.pos = f.len;
      return kDosReadPastEnd;
    }
    f.len += got;
  }
  *p = f.buffer.get();
  f.pos = n;
  return 0;
}

int dos_read_units(DosFile& f, size_t unit, const uint8_t** p, size_t* n) {
  *n = 0;
  bool eof = false;
  if (int e = dos_eof(f, &eof)) return e;
  if (eof) return 0;
  if (f.len - f.pos < unit) {
    // A unit runs past the buffer: take it whole, then the others behind it.
    if (int e = dos_read_view_refill(f, unit, p)) return e;
    f.pos = 0;
  }
  *p = f.buffer.get() + f.pos;
  *n = (f.len - f.pos) / unit * unit;
  f.pos += *n;
  return 0;
}

int dos_peek(DosFile& f, uint8_t* byte, bool* have) {
  if (f.pos == f.len) {
    if (int e = refill(f)) return e;
  }
  *have = f.pos < f.len;
  if (*have) *byte = f.buffer[f.pos];
  return 0;
}

// The slow half of dos_eof (inline in the header): the buffer is used up.
int dos_eof_refill(DosFile& f, bool* eof) {
  uint8_t b;
  bool have = false;
  if (int e = dos_peek(f, &b, &have)) return e;
  *eof = !have;
  return 0;
}

int dos_seek(DosFile& f, uint64_t offset) {
  if (int e = host().seek(f.fd, offset)) return dos_error(e);
  f.pos = f.len = 0;
  f.offset = offset;
  return 0;
}

int dos_size(DosFile& f, uint64_t* size) {
  HostStat st;
  if (int e = host().fstat(f.fd, &st)) return dos_error(e);
  *size = st.size;
  return 0;
}

int dos_date(DosFile& f, HostDate* date) {
  HostStat st;
  if (int e = host().fstat(f.fd, &st)) return dos_error(e);
  if (int e = host().local_date(st.mtime, date)) return dos_error(e);
  return 0;
}

// The general case of dos_write (inline in the header): unbuffered, or the
// block fills up.
int dos_write_through(DosFile& f, const void* buf, size_t n) {
  if (!f.buffered_writes) {
    int e = host().write(f.fd, buf, n);
    return e != 0 ? dos_error(e, true) : 0;
  }
  const uint8_t* in = static_cast<const uint8_t*>(buf);
  while (n > 0) {
    if (f.len == kBlock) {
      if (int e = flush_writes(f)) return e;
    }
    size_t take = kBlock - f.len;
    if (take > n) take = n;
    std::memcpy(f.buffer.get() + f.len, in, take);
    f.len += take;
    in += take;
    n -= take;
  }
  return 0;
}

// The slow half of dos_write_space (inline in the header).
int dos_write_space_flush(DosFile& f, size_t n, uint8_t** p) {
  if (!f.buffered_writes || n > kBlock) return kDosAccessDenied;
  if (int e = flush_writes(f)) return e;
  *p = f.buffer.get();
  f.len = n;
  return 0;
}

int dos_sync(DosFile& f) {
  if (int e = flush_writes(f)) return e;
  if (int e = host().fsync(f.fd)) return e == EINVAL || e == EROFS ? 0 : dos_error(e, true);
  return 0;
}

int dos_close(DosFile& f) {
  if (f.fd < 0) return 0;
  int e = flush_writes(f);
  int fd = f.fd;
  f.fd = -1;
  int ce = host().close(fd);
  if (e != 0) return e;
  return ce != 0 ? dos_error(ce, true) : 0;
}

int dos_rename_over(const std::string& from, const std::string& to) {
  std::string from_path, to_path;
  if (int e = resolve_existing(from, &from_path)) return e;
  bool exists = false;
  if (int e = resolve_for_create(to, &to_path, &exists)) return e;
  if (int e = host().rename(from_path, to_path)) return dos_error(e);
  return 0;
}

bool dos_exists(const std::string& dos_name) {
  std::string path;
  return resolve_existing(dos_name, &path) == 0;
}

}  // namespace zorvane
