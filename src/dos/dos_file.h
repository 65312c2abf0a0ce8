// Files opened by DOS name, with DOS error numbers. Every operation returns
// kDosOk or a DOS error (2, 3, 4, 5, 100, 101, 150, 152, 162, ...); the caller
// decides whether a failure is expected or fatal. Reading is buffered, and
// so is writing to a file opened with `buffered` set, so that a record file
// costs one host call per block rather than one per record. The common cases
// of the record reads and writes are inline: the area scan makes one per entry.
#ifndef ZORVANE_DOS_DOS_FILE_H_
#define ZORVANE_DOS_DOS_FILE_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "base/board_files.h"
#include "base/dos_error.h"
#include "os/host.h"
#include "os/temporaries.h"

namespace zorvane {

struct ResolveFailure;
struct PendingFile;
class DirListings;

class DosFile {
 public:
  static constexpr size_t kBlock = 64 * 1024;  // bytes per host read or write

  // Moving hands the open file over; the target's own file is let go of
  // first, as by discard(). An open file left behind by a run that ends
  // early is let go of so too (Held).
  DosFile() = default;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  DosFile(DosFile&&) noexcept = default;
  DosFile& operator=(DosFile&&) noexcept = default;

  bool is_open() const { return held_.fd >= 0; }
  // The DOS name the file was last opened (or tried) by, and its host path.
  const std::string& dos_name() const { return dos_name_; }
  const std::string& host_path() const { return host_path_; }
  // Which host file an open_read() opened, as (device, inode); {0, 0} otherwise.
  std::pair<uint64_t, uint64_t> identity() const { return identity_; }
  // The last failure in words, for diagnostics: "DOS name (host path): reason".
  std::string failure() const;
  // Its reason alone ("Permission denied", "is a directory", ...).
  const std::string& reason() const { return reason_; }
  // Whether the last failure was a name the run does not trust (a link or
  // a file of several names, dos/link_trust.h): error 5, the reason saying
  // which, whose, and the fix.
  bool refused() const { return refused_; }
  // The size of a file opened for reading, as the open found it (0 for
  // any other file): a hint for sizing work, which costs no host call.
  uint64_t opened_size() const { return opened_size_; }

  // --- Opening. A file still open is closed unchecked first.
  // An existing file, for reading. Only a regular file can be opened: a
  // directory, fifo, socket or device is refused (5), and so is a name the
  // run does not trust (refused()).
  DosError open_read(const std::string& dos_name);
  // Creates a file for writing, or empties an existing one (reusing its host name).
  DosError create(const std::string& dos_name, bool buffered = false);
  // Creates a new file in place of any entry of that name, which is removed
  // first, so that a stale entry (even a link to another file) is never
  // written through. For files of the system's own, such as a successor.
  // With `listings`, a name in another case is looked for in the run's
  // listings, which are told of the entries made and removed (here too).
  // A `temporary` one (a successor) is noted for removal before it is made,
  // and removed when let go of before hand_over().
  DosError create_new(const std::string& dos_name, bool buffered = false, DirListings* listings = nullptr,
                      bool temporary = false);
  // A report file written whole: under a temporary name in the same
  // directory (its name holding a random part), created exclusively, and
  // put in place of `dos_name` by hand_over() and the run's publisher (or by
  // close()), so that a reader sees the old file or the new one, never a
  // part. A name that is a symbolic link has its target replaced so (the link
  // stays); a FIFO, device or other special file, and a regular file whose
  // directory takes no new file (when it has one name), takes no temporary:
  // it is opened now, without waiting (a FIFO with no reader is refused),
  // and its bytes are held in memory until it is written. A link or a file
  // of several names the run does not trust, and a link to nothing, are
  // refused (5, refused()). The new file
  // keeps the read, write and run bits of the one it replaces (no set-id
  // or sticky bit), and, when the run is root's, its owner and group.
  DosError create_whole(const std::string& dos_name, DirListings* listings = nullptr);
  // The same for a file named by its host path (relative to the current
  // directory), as the options that take host paths name their files.
  DosError create_whole_host(const std::string& host_path, DirListings* listings = nullptr);
  // The host file (device, inode) a temporary create_new() or create_whole()
  // made ({0, 0}: none).
  FileIdentity identity_made() const { return temporary_identity_; }
  // The host file (device, inode) a create_whole() name stood for ({0, 0}: none).
  std::pair<uint64_t, uint64_t> target_identity() const { return target_identity_; }
  // Where the file's bytes end up: the name a create_whole() file replaces
  // at close, else its host path.
  const std::string& published_path() const { return held_.final_path.empty() ? host_path_ : held_.final_path; }
  // Closes unchecked and removes an unpublished temporary file.
  void discard();
  // A file made by create_whole() or a temporary create_new(), written to
  // its end, closed (and synced first when `sync`) and handed to *out to be
  // put in place later; from then on *out owns its temporary. A file held in
  // memory hands over its descriptor and bytes. On failure the temporary is
  // removed and failure() says why.
  DosError hand_over(PendingFile* out, bool sync);
  // A host path opened directly for appending, created when missing.
  DosError open_append_host(const std::string& host_path);
  // Takes over a descriptor the host opened for writing (the pipe to a
  // printing program); `name` stands for its host path.
  void adopt_for_writing(int fd, const std::string& name);
  // The host descriptor (-1 when closed).
  int descriptor() const { return held_.fd; }

  // --- Reading
  // Exactly n bytes. Fewer bytes before the end of the file is 100.
  DosError read(void* buf, size_t n);
  // Takes the next n bytes (n at most one block) in place: *p points into the
  // read buffer and stays valid until the next operation on the file, so a
  // record is decoded without being copied first. Fewer than n bytes before
  // the end of the file is 100.
  DosError read_view(size_t n, const uint8_t** p) {
    if (len_ - pos_ >= n) {
      *p = buffer_.get() + pos_;
      pos_ += n;
      return kDosOk;
    }
    return read_view_refill(n, p);
  }
  // Takes in place as many whole units of `unit` bytes (at most one block)
  // as one block holds: *p points at *n bytes, a multiple of `unit`, valid
  // until the next operation on the file. *n is 0 at the end of the file; a
  // part of a unit before the end is 100.
  DosError read_units(size_t unit, const uint8_t** p, size_t* n);
  // Up to n bytes; *got is less than n only at the end of the file.
  DosError read_some(void* buf, size_t n, size_t* got) {
    if (n > 0 && len_ - pos_ >= n) {
      std::memcpy(buf, buffer_.get() + pos_, n);
      pos_ += n;
      *got = n;
      return kDosOk;
    }
    return read_some_refill(buf, n, got);
  }
  // True when no byte is left to read.
  DosError at_end(bool* eof) {
    if (pos_ < len_) {
      *eof = false;
      return kDosOk;
    }
    return at_end_refill(eof);
  }
  // Looks at the next byte without taking it; *have is false at the end.
  DosError peek(uint8_t* byte, bool* have);
  // Takes the byte that peek() has just shown.
  void take_peeked() { ++pos_; }
  DosError seek(uint64_t offset);
  DosError size(uint64_t* size);
  // The file's modification date, in local time.
  DosError date(HostDate* date);

  // --- Writing
  // A buffered write that fits the block costs no call.
  DosError write(const void* buf, size_t n) {
    if (buffered_writes_ && n > 0 && kBlock - len_ >= n) {
      std::memcpy(buffer_.get() + len_, buf, n);
      len_ += n;
      return kDosOk;
    }
    return write_through(buf, n);
  }
  // Room for the next n bytes (at most one block) of a file opened buffered:
  // *p points into the pending writes, where the caller puts them, so that a
  // record is encoded where it is written. A full block is written first.
  DosError write_space(size_t n, uint8_t** p) {
    if (buffered_writes_ && kBlock - len_ >= n) {
      *p = buffer_.get() + len_;
      len_ += n;
      return kDosOk;
    }
    return write_space_flush(n, p);
  }
  // Writes pending bytes and forces them to disk.
  DosError sync();
  // Writes pending bytes and closes; the file is closed afterwards even on failure.
  DosError close();

 private:
  // Makes this the open file `fd` at `path`, its buffer state reset.
  void attach(int fd, const std::string& path, bool buffered);
  // Notes why an operation failed and returns its DOS error.
  DosError fail(DosError e, const std::string& reason);
  // A name the run does not trust: 5, and refused() says so.
  DosError refuse(const std::string& reason);
  DosError fail_errno(int host_errno, bool on_write = false);
  // A name that could not be resolved: what was worked out, and why.
  DosError fail_resolve(DosError e, const std::string& dos_name, const ResolveFailure& why);
  void ensure_buffer();
  DosError flush_writes();
  DosError refill();
  // The slow halves of the inline operations above.
  DosError read_view_refill(size_t n, const uint8_t** p);
  DosError read_some_refill(void* buf, size_t n, size_t* got);
  DosError at_end_refill(bool* eof);
  DosError write_through(const void* buf, size_t n);
  DosError write_space_flush(size_t n, uint8_t** p);
  // Resolves a name for creating; a failure is noted as this file's.
  DosError create_whole_at(const std::string& path, bool exists, DirListings* listings);
  DosError resolve_to_create(const std::string& dos_name, std::string* path, bool* exists,
                             DirListings* listings = nullptr);
  // Creates or empties the file at a resolved host path (`mode` kTruncate),
  // or creates it where nothing is (kCreateNew).
  DosError create_at(const std::string& path, bool buffered, WriteMode mode = WriteMode::kTruncate);
  // Opens a file that takes no temporary, its bytes to be held in memory.
  DosError hold_in_place(const std::string& path, bool regular);
  // Notes what a temporary just made is, and its folder.
  DosError note_identities(int fd, const std::string& path);
  // A file written whole that replaces one: the old one's bits, owner and group.
  DosError keep_old_mode();

  // What the file holds on the host, let go of exactly once: the open
  // descriptor, and while a create_whole() file is not yet put in place, its
  // temporary. Destroying it, or moving another over it, closes the
  // descriptor unchecked and removes the temporary; a moved-from one holds
  // nothing, so it closes and removes nothing.
  struct Held {
    int fd = -1;
    // A file written whole: the host path of its temporary, and the one it
    // replaces at close ("" for both otherwise; a successor has no final path).
    std::string temporary;
    TemporaryId temporary_id = kNoTemporary;
    std::string final_path;
    // The run's listings a create_whole() file tells of its temporary's
    // removal and of the file put in place (nullptr: none).
    DirListings* listings = nullptr;

    Held() = default;
    Held(Held&& other) noexcept { take(other); }
    Held& operator=(Held&& other) noexcept {
      if (this != &other) {
        release();
        take(other);
      }
      return *this;
    }
    ~Held() { release(); }
    // Closes unchecked and removes an unpublished temporary.
    void release();
    void take(Held& other) noexcept;
  };

  Held held_;
  std::string dos_name_;
  std::string host_path_;
  std::string reason_;  // why the last operation failed ("" when none has)
  bool refused_ = false;
  std::pair<uint64_t, uint64_t> identity_{0, 0};
  // A file written whole: whether it replaces a file, and that file's
  // permission bits (rwx alone), owner and group then.
  bool replacing_ = false;
  unsigned final_mode_ = 0;
  unsigned final_uid_ = 0;
  unsigned final_gid_ = 0;
  std::pair<uint64_t, uint64_t> target_identity_{0, 0};
  // A temporary's identity and its folder's, as they were when it was made.
  FileIdentity temporary_identity_{0, 0};
  FileIdentity folder_identity_{0, 0};
  // A file that takes no temporary: its bytes, until it is written, and
  // whether it is a regular file.
  bool in_memory_ = false;
  bool in_place_regular_ = false;
  std::string memory_;
  uint64_t opened_size_ = 0;  // see opened_size()
  bool buffered_writes_ = false;
  std::unique_ptr<uint8_t[]> buffer_;  // read-ahead, or pending writes (one block, left uninitialised)
  size_t pos_ = 0;                     // next unread byte of `buffer_`
  size_t len_ = 0;                     // bytes of `buffer_` in use
};


// Replaces `to` with `from` in one step (both DOS names; `from` must exist,
// as a plain file: a link in its place is refused, never renamed; one that
// takes its place during the rename is removed again, and that is error 5).
// On failure *why, when given, says what was renamed and why it failed.
// With `listings`, as for DosFile::create_new. *renamed, when given, is
// the host file (device, inode) that bears the name `to` afterwards.
DosError dos_rename_over(const std::string& from, const std::string& to, std::string* why = nullptr,
                         DirListings* listings = nullptr, std::pair<uint64_t, uint64_t>* renamed = nullptr);
// True when a host entry of that DOS name exists (a file or anything else);
// with `listings`, a name in another case is looked for in them.
bool dos_exists(const std::string& dos_name, DirListings* listings = nullptr);

}  // namespace zorvane

#endif  // ZORVANE_DOS_DOS_FILE_H_
