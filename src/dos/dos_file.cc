#include "dos/dos_file.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "dos/console.h"
#include "dos/host_error.h"
#include "dos/link_trust.h"
#include "dos/path_resolver.h"
#include "dos/pending_file.h"
#include "os/host_paths.h"
#include "os/temporaries.h"

namespace zorvane {

void DosFile::Held::release() {
  if (fd >= 0) host().close(fd);
  fd = -1;
  if (!temporary.empty()) {
    host().unlink(temporary);  // never published
    forget_temporary(temporary_id);
    // Called from the destructor too; a failed allocation here never throws,
    // as the program's new-handler ends the run at one.
    if (listings != nullptr) listings->removed(temporary);
  }
  temporary.clear();
  temporary_id = kNoTemporary;
  final_path.clear();
  listings = nullptr;
}

void DosFile::Held::take(Held& other) noexcept {
  fd = std::exchange(other.fd, -1);
  temporary = std::exchange(other.temporary, std::string());
  temporary_id = std::exchange(other.temporary_id, kNoTemporary);
  final_path = std::exchange(other.final_path, std::string());
  listings = std::exchange(other.listings, nullptr);
}

void DosFile::discard() { held_.release(); }

void DosFile::attach(int fd, const std::string& path, bool buffered) {
  discard();
  held_.fd = fd;
  host_path_ = path;
  buffered_writes_ = buffered;
  if (buffered) ensure_buffer();
  pos_ = len_ = 0;
  identity_ = {0, 0};
  opened_size_ = 0;
  in_memory_ = false;
  in_place_regular_ = false;
  memory_.clear();
  temporary_identity_ = folder_identity_ = {0, 0};
}

std::string DosFile::failure() const {
  const std::string host = shown_host_path(published_path());  // a whole file by the name it replaces
  std::string where = dos_name_.empty() ? host : dos_name_;
  if (!dos_name_.empty() && !host.empty()) where += " (" + host + ")";
  return reason_.empty() ? where : where + ": " + reason_;
}

DosError DosFile::fail(DosError e, const std::string& reason) {
  reason_ = reason;
  refused_ = false;
  return e;
}

DosError DosFile::refuse(const std::string& reason) {
  fail(kDosAccessDenied, reason);
  refused_ = true;
  return kDosAccessDenied;
}

namespace {

// Whether two looks at a name saw the same file (a host that cannot tell
// which file it is says {0, 0}, and is taken at its word).
bool same_file(const HostStat& a, const HostStat& b) {
  if ((a.device == 0 && a.inode == 0) || (b.device == 0 && b.inode == 0)) return true;
  return a.device == b.device && a.inode == b.inode;
}

// Why a file is not written in place ("" when it may be): that would
// change every name it has. (A directory's links are its subfolders': its
// open fails on its own.)
std::string in_place_refusal(const HostStat& st, const char* why_in_place) {
  if (st.is_dir || st.nlink <= 1) return "";
  return std::string("would be written in place (") + why_in_place + "), but it has " + std::to_string(st.nlink) +
         " names (hard links), which would all change: not written";
}

// Notes a temporary for removal (so that no signal can come between its
// making and the note), then creates it exclusively; the note is taken
// back when it cannot be made.
int create_temporary(const std::string& path, int* fd, TemporaryId* id) {
  *id = note_temporary(shown_host_path(path));
  int e = host().open_write(path, WriteMode::kCreateNew, fd);
  if (e != 0) {
    forget_temporary(*id);
    *id = kNoTemporary;
  }
  return e;
}

// The folder a file is in, as a path that names it ("." for the current one).
std::string folder_of(const std::string& path) {
  std::string folder = host_folder_of(path);
  return folder.empty() ? std::string(".") : folder;
}

// A name beside `target` for its temporary that no other process can
// foresee (one of the same number left behind, or planted, is not reused).
std::string temporary_name(const std::string& target) {
  static const char kHex[] = "0123456789abcdef";
  uint64_t r = host().random_number();
  std::string part(16, '0');
  for (char& c : part) {
    c = kHex[r & 15];
    r >>= 4;
  }
  return target + ".~zorvane." + std::to_string(host().process_id()) + "." + part;
}

}  // namespace

DosError DosFile::fail_errno(int host_errno, bool on_write) {
  // A link on the way in a folder's place, not followed: a name the run does not trust.
  if (host_errno == kUntrustedLink) return refuse(host().last_refusal());
  return fail(dos_error(host_errno, on_write), host().error_text(host_errno));
}

DosError DosFile::fail_resolve(DosError e, const std::string& dos_name, const ResolveFailure& why) {
  dos_name_ = dos_name;
  host_path_ = why.host_path;
  return fail(e, why.reason);
}

void DosFile::ensure_buffer() {
  if (!buffer_) buffer_.reset(new uint8_t[kBlock]);
}

DosError DosFile::flush_writes() {
  if (!buffered_writes_ || len_ == 0) return kDosOk;
  int e = host().write(held_.fd, buffer_.get(), len_);
  len_ = 0;
  return e != 0 ? fail_errno(e, true) : kDosOk;
}

// Leaves len_ == 0 at the end of the file.
DosError DosFile::refill() {
  pos_ = 0;
  len_ = 0;
  ensure_buffer();
  size_t got = 0;
  if (int e = host().read(held_.fd, buffer_.get(), kBlock, &got)) return fail_errno(e);
  len_ = got;
  return kDosOk;
}

DosError DosFile::open_read(const std::string& dos_name) {
  opened_size_ = 0;
  std::string path;
  ResolveFailure why;
  if (DosError e = resolve_existing(dos_name, &path, &why)) return fail_resolve(e, dos_name, why);
  dos_name_ = dos_name;
  host_path_ = path;
  // The name is judged, then opened, and what was opened must be what was
  // judged; a name another process replaces meanwhile is judged again.
  for (int attempt = 1;; ++attempt) {
    HostStat named;  // the file the name stands for: itself, or its links' end
    std::string file_path = path;
    if (int e = host().lstat(path, &named)) return fail_errno(e);
    if (named.is_symlink) {
      LinkEnd end;
      std::string why_not;
      if (DosError d = follow_links(path, named, &end, &why_not)) return fail(d, why_not);
      if (!end.refusal.empty()) return refuse(end.refusal);
      if (end.dangling) return fail_errno(ENOENT);
      named = end.st;
      file_path = end.path;
    }
    int fd = -1;
    if (int e = host().open_read(path, &fd)) return fail_errno(e);
    HostStat st;
    int e = host().fstat(fd, &st);
    if (e != 0 || !st.is_regular) {
      host().close(fd);
      if (e != 0) return fail_errno(e);
      return fail(kDosAccessDenied, st.is_dir ? "is a directory" : "not a regular file");
    }
    std::string refusal;
    if (!same_file(named, st)) {
      if (attempt < 3) {
        host().close(fd);
        continue;
      }
      refusal = "another process keeps putting another file or a link in its place as it is opened";
    } else {
      refusal = hard_link_refusal(file_path, st);
    }
    if (!refusal.empty()) {
      host().close(fd);
      return refuse(refusal);
    }
    attach(fd, path, false);
    identity_ = {st.device, st.inode};
    opened_size_ = st.size;
    return kDosOk;
  }
}

DosError DosFile::create_at(const std::string& path, bool buffered, WriteMode mode) {
  host_path_ = path;
  if (buffered) ensure_buffer();  // before the file exists: memory running out leaves none behind
  int fd = -1;
  if (int e = host().open_write(path, mode, &fd)) return fail_errno(e);
  attach(fd, path, buffered);
  return kDosOk;
}

DosError DosFile::resolve_to_create(const std::string& dos_name, std::string* path, bool* exists,
                                    DirListings* listings) {
  ResolveFailure why;
  if (DosError e = resolve_for_create(dos_name, path, exists, &why, listings)) return fail_resolve(e, dos_name, why);
  dos_name_ = dos_name;
  return kDosOk;
}

DosError DosFile::create(const std::string& dos_name, bool buffered) {
  std::string path;
  bool exists = false;
  if (DosError e = resolve_to_create(dos_name, &path, &exists)) return e;
  return create_at(path, buffered);
}

DosError DosFile::create_new(const std::string& dos_name, bool buffered, DirListings* listings, bool temporary) {
  std::string path;
  bool exists = false;
  if (DosError e = resolve_to_create(dos_name, &path, &exists, listings)) return e;
  if (exists) {
    host_path_ = path;
    // Gone already (another process removed it first) is as good as removed.
    if (int e = host().unlink(path); e != 0 && e != ENOENT) return fail_errno(e);
    if (listings != nullptr) listings->removed(path);
    // Looked up again, as when nothing was there; whatever appears in the
    // meantime (a link planted by someone else) makes the create fail.
    if (DosError e = resolve_to_create(dos_name, &path, &exists, listings)) return e;
  }
  // Exclusive: the file is new, and no link is followed to another one.
  if (!temporary) {
    DosError e = create_at(path, buffered, WriteMode::kCreateNew);
    if (!e && listings != nullptr) listings->added(path);
    return e;
  }
  host_path_ = path;
  if (buffered) ensure_buffer();
  int fd = -1;
  TemporaryId id = kNoTemporary;
  if (int e = create_temporary(path, &fd, &id)) return fail_errno(e);
  attach(fd, path, buffered);
  held_.temporary = path;
  held_.temporary_id = id;
  if (listings != nullptr) listings->added(path);
  return note_identities(fd, path);
}

DosError DosFile::note_identities(int fd, const std::string& path) {
  HostStat st, folder;
  if (int e = host().fstat(fd, &st)) return fail_errno(e);
  if (int e = host().stat(folder_of(path), &folder)) return fail_errno(e);
  temporary_identity_ = {st.device, st.inode};
  folder_identity_ = {folder.device, folder.inode};
  return kDosOk;
}

DosError DosFile::hold_in_place(const std::string& path, bool regular) {
  host_path_ = path;
  int fd = -1;
  int e = host().open_write(path, WriteMode::kInPlace, &fd);
  if (e == ENXIO) {
    return refuse("a FIFO that no process reads, so that nothing would take the report (start its reader first)");
  }
  if (e != 0) return fail_errno(e);
  attach(fd, path, false);
  in_memory_ = true;
  in_place_regular_ = regular;
  return kDosOk;
}

DosError DosFile::create_whole(const std::string& dos_name, DirListings* listings) {
  std::string path;
  bool exists = false;
  if (DosError e = resolve_to_create(dos_name, &path, &exists, listings)) return e;
  return create_whole_at(path, exists, listings);
}

DosError DosFile::create_whole_host(const std::string& host_path, DirListings* listings) {
  dos_name_.clear();
  host_path_ = host_path;
  HostStat st;
  int e = host().lstat(host_path, &st);
  if (e != 0 && e != ENOENT) return fail_errno(e);
  return create_whole_at(host_path, e == 0, listings);
}

DosError DosFile::create_whole_at(const std::string& path, bool exists, DirListings* listings) {
  target_identity_ = {0, 0};
  HostStat st;
  std::string target = path;
  bool replacing = false;
  if (exists) {
    host_path_ = path;
    // A file the run has still to put in place counts as there for the
    // name, but nothing bears it yet.
    if (int e = host().lstat(path, &st)) {
      if (e != ENOENT) return fail_errno(e);
      exists = false;
      st = HostStat();
    }
  }
  if (exists) {
    if (st.is_symlink) {
      // A link the run trusts stays; its target is what gets replaced. No
      // file is created through a link to nothing.
      LinkEnd end;
      std::string why_not;
      if (DosError d = follow_links(path, st, &end, &why_not)) return fail(d, why_not);
      if (!end.refusal.empty()) return refuse(end.refusal);
      if (end.dangling) {
        return refuse("a symbolic link to nothing (" + shown_host_path(end.path) +
                      "): no file is created through it (remove the link, or make it name a file)");
      }
      std::string resolved;
      int e = host().real_path(path, &resolved);
      if (e == 0) e = host().stat(resolved, &st);
      if (e != 0) return fail_errno(e);
      if (!st.is_regular) {
        if (std::string no = in_place_refusal(st, "it is no regular file"); !no.empty()) return refuse(no);
        return hold_in_place(path, false);
      }
      target = resolved;
    }
    if (!st.is_regular) {
      // A FIFO, a device or anything else the user named: written in place.
      if (std::string no = in_place_refusal(st, "it is no regular file"); !no.empty()) return refuse(no);
      return hold_in_place(path, false);
    }
    const std::string hard = hard_link_refusal(target, st);
    if (!hard.empty()) return refuse(hard);
    replacing = true;
    target_identity_ = {st.device, st.inode};
  }
  std::string temp = temporary_name(target);
  int fd = -1;
  TemporaryId id = kNoTemporary;
  int e = create_temporary(temp, &fd, &id);
  if (e == EEXIST) {
    // A name taken already (planted, or the rarest chance): another one.
    temp = temporary_name(target);
    e = create_temporary(temp, &fd, &id);
  }
  if (e == EACCES || e == EPERM || e == EROFS) {
    // A directory that takes no new file: a file there is written in place.
    if (replacing) {
      if (std::string no = in_place_refusal(st, "its folder takes no new file"); !no.empty()) return refuse(no);
      return hold_in_place(target, true);
    }
  }
  if (e != 0) {
    // Named by the file it would replace; the reason says where it failed.
    host_path_ = target;
    return fail(dos_error(e), host().error_text(e) + " (creating the new file beside it)");
  }
  attach(fd, temp, false);
  if (listings != nullptr) listings->added(temp);
  held_.temporary = temp;
  held_.temporary_id = id;
  held_.final_path = target;
  held_.listings = listings;
  replacing_ = replacing;
  // Its read, write and run bits; a set-id or sticky bit is not handed on
  // to a file the run made.
  final_mode_ = st.mode & 0777;
  final_uid_ = st.uid;
  final_gid_ = st.gid;
  return note_identities(fd, temp);
}

DosError DosFile::open_append_host(const std::string& host_path) {
  dos_name_.clear();
  host_path_ = host_path;
  int fd = -1;
  if (int e = host().open_write(host_path, WriteMode::kAppend, &fd)) return fail_errno(e);
  attach(fd, host_path, false);
  return kDosOk;
}

void DosFile::adopt_for_writing(int fd, const std::string& name) {
  dos_name_.clear();
  attach(fd, name, false);
}

DosError DosFile::read_some_refill(void* buf, size_t n, size_t* got) {
  uint8_t* out = static_cast<uint8_t*>(buf);
  *got = 0;
  while (*got < n) {
    if (pos_ == len_) {
      if (DosError e = refill()) return e;
      if (len_ == 0) break;
    }
    size_t take = len_ - pos_;
    if (take > n - *got) take = n - *got;
    std::memcpy(out + *got, buffer_.get() + pos_, take);
    pos_ += take;
    *got += take;
  }
  return kDosOk;
}

DosError DosFile::read(void* buf, size_t n) {
  if (n == 0) return kDosOk;  // memcpy may not be given the null of an unallocated buffer
  if (len_ - pos_ >= n) {
    std::memcpy(buf, buffer_.get() + pos_, n);
    pos_ += n;
    return kDosOk;
  }
  size_t got = 0;
  if (DosError e = read_some(buf, n, &got)) return e;
  return got == n ? kDosOk : fail(kDosReadPastEnd, "the file ends before the bytes expected");
}

// The record is not wholly in the buffer: its start moves to the front and
// the file is read on behind it, so that it lies whole in the buffer.
DosError DosFile::read_view_refill(size_t n, const uint8_t** p) {
  if (n > kBlock) return fail(kDosReadPastEnd, "a record longer than the read buffer");
  ensure_buffer();
  size_t tail = len_ - pos_;
  if (tail > 0 && pos_ > 0) std::memmove(buffer_.get(), buffer_.get() + pos_, tail);
  pos_ = 0;
  len_ = tail;
  while (len_ < n) {
    size_t got = 0;
    if (int e = host().read(held_.fd, buffer_.get() + len_, kBlock - len_, &got)) return fail_errno(e);
    if (got == 0) {
      pos_ = len_;
      return fail(kDosReadPastEnd, "the file ends inside a record");
    }
    len_ += got;
  }
  *p = buffer_.get();
  pos_ = n;
  return kDosOk;
}

DosError DosFile::read_units(size_t unit, const uint8_t** p, size_t* n) {
  *n = 0;
  bool eof = false;
  if (DosError e = at_end(&eof)) return e;
  if (eof) return kDosOk;
  if (len_ - pos_ < unit) {
    // A unit runs past the buffer: take it whole, then the others behind it.
    if (DosError e = read_view_refill(unit, p)) return e;
    pos_ = 0;
  }
  *p = buffer_.get() + pos_;
  *n = (len_ - pos_) / unit * unit;
  pos_ += *n;
  return kDosOk;
}

DosError DosFile::peek(uint8_t* byte, bool* have) {
  if (pos_ == len_) {
    if (DosError e = refill()) return e;
  }
  *have = pos_ < len_;
  if (*have) *byte = buffer_[pos_];
  return kDosOk;
}

DosError DosFile::at_end_refill(bool* eof) {
  uint8_t b;
  bool have = false;
  if (DosError e = peek(&b, &have)) return e;
  *eof = !have;
  return kDosOk;
}

DosError DosFile::seek(uint64_t offset) {
  if (int e = host().seek(held_.fd, offset)) return fail_errno(e);
  pos_ = len_ = 0;
  return kDosOk;
}

DosError DosFile::size(uint64_t* size) {
  HostStat st;
  if (int e = host().fstat(held_.fd, &st)) return fail_errno(e);
  *size = st.size;
  return kDosOk;
}

DosError DosFile::date(HostDate* date) {
  HostStat st;
  if (int e = host().fstat(held_.fd, &st)) return fail_errno(e);
  if (int e = host().local_date(st.mtime, date)) return fail_errno(e);
  return kDosOk;
}

// Unbuffered, or the block fills up.
DosError DosFile::write_through(const void* buf, size_t n) {
  if (in_memory_) {
    memory_.append(static_cast<const char*>(buf), n);
    return kDosOk;
  }
  if (!buffered_writes_) {
    int e = host().write(held_.fd, buf, n);
    return e != 0 ? fail_errno(e, true) : kDosOk;
  }
  const uint8_t* in = static_cast<const uint8_t*>(buf);
  while (n > 0) {
    if (len_ == kBlock) {
      if (DosError e = flush_writes()) return e;
    }
    size_t take = kBlock - len_;
    if (take > n) take = n;
    std::memcpy(buffer_.get() + len_, in, take);
    len_ += take;
    in += take;
    n -= take;
  }
  return kDosOk;
}

DosError DosFile::write_space_flush(size_t n, uint8_t** p) {
  if (!buffered_writes_ || n > kBlock) return fail(kDosAccessDenied, "not open for buffered writing");
  if (DosError e = flush_writes()) return e;
  *p = buffer_.get();
  len_ = n;
  return kDosOk;
}

DosError DosFile::sync() {
  if (DosError e = flush_writes()) return e;
  // A file system or device that cannot sync (EINVAL, EROFS) has nothing to wait for.
  if (int e = host().fsync(held_.fd)) return e == EINVAL || e == EROFS ? kDosOk : fail_errno(e, true);
  return kDosOk;
}

DosError DosFile::keep_old_mode() {
  if (!replacing_ || held_.temporary.empty() || held_.final_path.empty()) return kDosOk;
  // A root run keeps the old file's owner and group, so that a board
  // user's bulletin stays theirs; no chown when the new file has them already.
  if (host().user_id() == 0 && (final_uid_ != 0 || final_gid_ != host().group_id())) {
    if (int ce = host().chown(held_.fd, final_uid_, final_gid_)) return fail_errno(ce, true);
  }
  if (int ce = host().chmod(held_.fd, final_mode_)) return fail_errno(ce, true);
  return kDosOk;
}

DosError DosFile::hand_over(PendingFile* out, bool sync) {
  if (held_.fd < 0) return fail(kDosAccessDenied, "not open");
  const std::string shown = shown_host_path(published_path());
  out->name = dos_name_.empty() ? shown : dos_name_ + " (" + shown + ")";
  if (in_memory_) {
    out->final_path = host_path_;
    out->fd = std::exchange(held_.fd, -1);
    out->bytes = std::move(memory_);
    out->regular = in_place_regular_;
    in_memory_ = false;
    return kDosOk;
  }
  DosError e = flush_writes();
  if (!e) e = keep_old_mode();
  if (!e && sync) {
    // A file system or device that cannot sync (EINVAL, EROFS) has nothing to wait for.
    if (int se = host().fsync(held_.fd); se != 0 && se != EINVAL && se != EROFS) e = fail_errno(se, true);
  }
  int ce = host().close(std::exchange(held_.fd, -1));
  if (!e && ce != 0) e = fail_errno(ce, true);
  if (e) {
    discard();
    return e;
  }
  out->temporary = std::exchange(held_.temporary, std::string());
  out->temporary_id = std::exchange(held_.temporary_id, kNoTemporary);
  out->final_path = std::exchange(held_.final_path, std::string());
  out->temporary_identity = temporary_identity_;
  out->target_identity = target_identity_;
  out->folder = folder_of(out->temporary);
  out->folder_identity = folder_identity_;
  // The file to come counts as there for a later name lookup.
  if (DirListings* listings = std::exchange(held_.listings, nullptr); listings != nullptr && !out->final_path.empty()) {
    listings->added(out->final_path);
  }
  return kDosOk;
}

DosError DosFile::close() {
  if (held_.fd < 0) return kDosOk;
  DosError e = flush_writes();
  if (in_memory_) {
    // Written now, as it would be at the run's end.
    if (!e && in_place_regular_) {
      if (int we = host().seek(held_.fd, 0)) e = fail_errno(we, true);
    }
    if (!e) {
      if (int we = host().write(held_.fd, memory_.data(), memory_.size())) e = fail_errno(we, true);
    }
    if (!e && in_place_regular_) {
      if (int we = host().truncate(held_.fd, memory_.size())) e = fail_errno(we, true);
    }
    in_memory_ = false;
    memory_.clear();
  }
  if (!e) e = keep_old_mode();
  const bool whole = !held_.temporary.empty() && !held_.final_path.empty();
  int ce = host().close(std::exchange(held_.fd, -1));
  if (!e && ce != 0) e = fail_errno(ce, true);
  if (!whole) {
    // A temporary with no name to take (a successor closed by itself) stays.
    forget_temporary(std::exchange(held_.temporary_id, kNoTemporary));
    held_.temporary.clear();
    return e;
  }
  // A file written whole: put in place, or, when anything failed, removed.
  const std::string temp = std::exchange(held_.temporary, std::string());
  const std::string target = std::exchange(held_.final_path, std::string());
  DirListings* listings = std::exchange(held_.listings, nullptr);
  if (!e) {
    if (int re = host().rename(temp, target)) e = fail_errno(re, true);
  }
  if (e) host().unlink(temp);
  forget_temporary(std::exchange(held_.temporary_id, kNoTemporary));
  if (listings != nullptr) {
    listings->removed(temp);
    if (!e) listings->added(target);
  }
  host_path_ = target;
  return e;
}

DosError dos_rename_over(const std::string& from, const std::string& to, std::string* why, DirListings* listings,
                         std::pair<uint64_t, uint64_t>* renamed) {
  std::string from_path, to_path;
  ResolveFailure failure;
  auto failed = [&](DosError e, const std::string& reason) {
    if (why != nullptr) {
      *why = from + (from_path.empty() ? "" : " (" + from_path + ")") + " to " + to +
             (to_path.empty() ? "" : " (" + to_path + ")") + ": " + reason;
    }
    return e;
  };
  if (DosError e = resolve_own_file(from, &from_path, &failure, listings)) return failed(e, failure.reason);
  bool exists = false;
  if (DosError e = resolve_for_create(to, &to_path, &exists, &failure, listings)) return failed(e, failure.reason);
  if (int e = host().rename(from_path, to_path)) return failed(dos_error(e), host().error_text(e));
  if (listings != nullptr) {
    listings->removed(from_path);
    listings->added(to_path);
  }
  // Another process may have put a link in the file's place just before the
  // rename: what now bears the name must be a plain file, or it is removed.
  HostStat st;
  if (int e = host().lstat(to_path, &st)) return failed(dos_error(e), host().error_text(e));
  if (!st.is_regular) {
    host().unlink(to_path);
    if (listings != nullptr) listings->removed(to_path);
    return failed(kDosAccessDenied, "another process put a link in the file's place as it was renamed; removed");
  }
  if (renamed != nullptr) *renamed = {st.device, st.inode};
  return kDosOk;
}

bool dos_exists(const std::string& dos_name, DirListings* listings) {
  std::string path;
  return !resolve_existing(dos_name, &path, nullptr, listings);
}

}  // namespace zorvane
