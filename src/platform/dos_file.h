// Files opened by DOS name, with DOS error numbers. Every function returns 0
// or a DOS error number (2, 3, 4, 5, 100, 101, 150, 152, 162, ...); the caller
// decides whether a failure is expected or fatal. Reading is buffered, and
// so is writing to a file opened with `buffered` set, so that a record file
// costs one host call per block rather than one per record.
#ifndef ZORVANE_PLATFORM_DOS_FILE_H_
#define ZORVANE_PLATFORM_DOS_FILE_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "platform/host.h"

namespace zorvane {

struct DosFile {
  static constexpr size_t kBlock = 64 * 1024;  // bytes per host read or write
  int fd = -1;
  std::string host_path;
  bool buffered_writes = false;
  std::unique_ptr<uint8_t[]> buffer;  // read-ahead, or pending writes (one block, left uninitialised)
  size_t pos = 0;               // next unread byte of `buffer`
  size_t len = 0;               // bytes of `buffer` in use
  uint64_t offset = 0;          // host file offset of buffer[0] (reading)

  DosFile() = default;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  // Moving hands the open file over; the target's own file is closed unchecked.
  DosFile(DosFile&& other) noexcept;
  DosFile& operator=(DosFile&& other) noexcept;
  // An open file left behind by a run that ends early is closed unchecked.
  ~DosFile();
  bool is_open() const { return fd >= 0; }
};

// Opens an existing file for reading. Only a regular file can be opened:
// a directory, fifo, socket or device is refused (5).
int dos_open_read(const std::string& dos_name, DosFile* f);
// Creates a file for writing, or empties an existing one (reusing its host name).
int dos_create(const std::string& dos_name, DosFile* f, bool buffered = false);
// Creates a new file in place of any entry of that name, which is removed
// first, so that a stale entry (even a link to another file) is never
// written through. For files of the system's own, such as a successor.
int dos_create_new(const std::string& dos_name, DosFile* f, bool buffered = false);
// Opens a host path directly for appending, creating it when missing.
int dos_open_append_host(const std::string& host_path, DosFile* f);

// Reads exactly n bytes. Fewer bytes before the end of the file is 100.
int dos_read(DosFile& f, void* buf, size_t n);
// Takes the next n bytes (n at most 64 KiB) in place: *p points into the
// read buffer and stays valid until the next operation on the file, so a
// record is decoded without being copied first. Fewer than n bytes before
// the end of the file is 100.
int dos_read_view_refill(DosFile& f, size_t n, const uint8_t** p);
inline int dos_read_view(DosFile& f, size_t n, const uint8_t** p) {
  if (f.len - f.pos >= n) {
    *p = f.buffer.get() + f.pos;
    f.pos += n;
    return 0;
  }
  return dos_read_view_refill(f, n, p);
}
// Takes in place as many whole units of `unit` bytes (at most 64 KiB) as
// one block holds: *p points at *n bytes, a multiple of `unit`, valid until
// the next operation on the file. *n is 0 at the end of the file; a part of
// a unit before the end is 100.
int dos_read_units(DosFile& f, size_t unit, const uint8_t** p, size_t* n);
// Reads up to n bytes; *got is less than n only at the end of the file.
int dos_read_some_refill(DosFile& f, void* buf, size_t n, size_t* got);
inline int dos_read_some(DosFile& f, void* buf, size_t n, size_t* got) {
  if (n > 0 && f.len - f.pos >= n) {
    std::memcpy(buf, f.buffer.get() + f.pos, n);
    f.pos += n;
    *got = n;
    return 0;
  }
  return dos_read_some_refill(f, buf, n, got);
}
// True when no byte is left to read.
int dos_eof_refill(DosFile& f, bool* eof);
inline int dos_eof(DosFile& f, bool* eof) {
  if (f.pos < f.len) {
    *eof = false;
    return 0;
  }
  return dos_eof_refill(f, eof);
}
// Looks at the next byte without taking it; *have is false at the end.
int dos_peek(DosFile& f, uint8_t* byte, bool* have);
int dos_seek(DosFile& f, uint64_t offset);
int dos_size(DosFile& f, uint64_t* size);
// The file's modification date, in local time.
int dos_date(DosFile& f, HostDate* date);

int dos_write_through(DosFile& f, const void* buf, size_t n);
// A buffered write that fits the block costs no call.
inline int dos_write(DosFile& f, const void* buf, size_t n) {
  if (f.buffered_writes && n > 0 && DosFile::kBlock - f.len >= n) {
    std::memcpy(f.buffer.get() + f.len, buf, n);
    f.len += n;
    return 0;
  }
  return dos_write_through(f, buf, n);
}
// Room for the next n bytes (at most one block) of a file opened buffered:
// *p points into the pending writes, where the caller puts them, so that a
// record is encoded where it is written. A full block is written first.
int dos_write_space_flush(DosFile& f, size_t n, uint8_t** p);
inline int dos_write_space(DosFile& f, size_t n, uint8_t** p) {
  if (f.buffered_writes && DosFile::kBlock - f.len >= n) {
    *p = f.buffer.get() + f.len;
    f.len += n;
    return 0;
  }
  return dos_write_space_flush(f, n, p);
}
// Writes pending bytes and forces them to disk.
int dos_sync(DosFile& f);
// Writes pending bytes and closes; the file is closed afterwards even on failure.
int dos_close(DosFile& f);

// Replaces `to` with `from` in one step (both DOS names; `from` must exist).
int dos_rename_over(const std::string& from, const std::string& to);
// True when a host entry of that DOS name exists (a file or anything else).
bool dos_exists(const std::string& dos_name);

}  // namespace zorvane

#endif  // ZORVANE_PLATFORM_DOS_FILE_H_
