// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

// File: one open file in a DOS sharing mode.
//
// Shared files are opened in DOS sharing modes; here they are flock() locks
// taken right after open(2), never waiting:
//   kExclusive  (DOS 0x82, compatibility mode): flock(LOCK_EX|LOCK_NB)
//   kDenyNone   (DOS 0x42, read/write deny-none): flock(LOCK_SH|LOCK_NB)
//   kReadOnly   read access, deny-none:            flock(LOCK_SH|LOCK_NB)
// so a deny-none open conflicts only with an exclusive holder. A conflict is DOS
// error 5, as a sharing violation was. Callers retry by their own counts and waits.
//
// Byte-range locks (LockRange) are open-file-description locks (F_OFD_SETLK): a lock
// space of their own, separate from flock, that works between processes and threads.
//
// Writes, flushes and deletes go through the current FileSystem (file_system.h), so
// that tests can make them fail. Every operation returns a DOS error code (0 =
// success); see dos_error.h.
// A File is owned by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/file_kind.h"

struct stat;

namespace zk {

enum class ShareMode { kExclusive, kDenyNone, kReadOnly };
enum class LockKind { kShared, kExclusive };
// What a test of a byte-range lock found: nobody else holds the range, another
// open file description does, or the filesystem cannot say (no OFD locks there:
// an old kernel, some network filesystems).
enum class LockState { kFree, kHeld, kUntestable };

class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens an existing file. Nothing is created.
  int Open(const std::string& path, ShareMode mode);
  // Creates (or truncates) a file for reading and writing. With `exclusive` an
  // existing file is an error (80) and is left alone.
  int Create(const std::string& path, ShareMode mode, bool exclusive = false);
  // Creates a new file for reading and writing (80 when the name is taken) that no
  // other program holds or waits for until something it reads names the file: no
  // sharing lock is taken.
  int CreateNew(const std::string& path);
  // A new file without a name in `dir`, for writing (FileSystem::CreateUnnamed);
  // LinkUnnamed names it once it is whole. Closed unnamed, it is gone.
  int CreateUnnamed(const std::string& dir);
  int LinkUnnamed(const std::string& path);
  // Opens an existing file for appending only (O_APPEND: every write lands at the
  // end of the file, whole, even with other writers). No sharing lock is held
  // while it stays open: AppendShared takes it for each write.
  int OpenAppend(const std::string& path);
  // Opens, for reading, a file that another program left in our directories (an
  // inbound TIC or the file it names): without following a symbolic link and
  // without blocking (a FIFO or a device cannot hang the caller), so that every
  // later check looks at what was opened. *kind receives what the descriptor is
  // and *size a regular file's size; anything but a regular file is closed again
  // at once (kDosOk all the same). No sharing lock is taken: TakeReadShare.
  // kMissing with DOS 2 when nothing has the name; kSymlink for a link; a regular
  // file that cannot be opened (no right to read it) is kRegular with its error.
  // `changed` (if given) receives when the entry changed last (its status change
  // time, in nanoseconds since 1970).
  int OpenNoFollow(const std::string& path, FileKind* kind, uint64_t* size,
                   int64_t* changed = nullptr);
  // The deny-none read lock of ShareMode::kReadOnly, on a file opened without
  // one: DOS 5 while another program holds the file exclusively (the file stays
  // open).
  int TakeReadShare();
  int Close();
  bool IsOpen() const { return fd_ >= 0; }

  // Positioned I/O. `got` receives the bytes read (a short read at the end of the
  // file is not an error).
  int ReadAt(uint64_t offset, void* buf, size_t n, size_t* got) const;
  // One read at `offset` (EINTR aside): a regular file gives fewer than n bytes
  // only at its end, so a caller that knows the size needs no second call.
  int ReadOnce(uint64_t offset, void* buf, size_t n, size_t* got) const;
  int WriteAt(uint64_t offset, const void* buf, size_t n);
  // Sequential I/O from the current position.
  int Read(void* buf, size_t n, size_t* got);
  int Write(const void* buf, size_t n);
  int Seek(uint64_t offset);
  int Append(const void* buf, size_t n);  // writes at the end of the file
  // One write at the end of a file opened by OpenAppend, under the deny-none
  // sharing lock taken for this write only: DOS 5 when an exclusive holder has
  // the file, as a deny-none open would be refused.
  int AppendShared(const void* buf, size_t n);
  // Size in bytes, or -1 with *error set.
  int64_t Size(int* error = nullptr) const;
  int Truncate(uint64_t size);
  int Sync();
  // The file's modification time becomes now.
  int StampNow();

  // Non-blocking byte-range locks; false when another holder has the range. Shared
  // locks of several holders may overlap; an exclusive one overlaps no other.
  // Unlocking a range gives up whichever kind this File holds on it.
  bool LockRange(uint64_t offset, uint64_t length, LockKind kind = LockKind::kExclusive);
  bool UnlockRange(uint64_t offset, uint64_t length);
  // An exclusive lock on the range, told apart from a filesystem that has none:
  // kFree means the range was free and is now held by this File. Goes through the
  // current FileSystem, so that a test can stand for a filesystem without locks.
  LockState TryLockRange(uint64_t offset, uint64_t length);
  // Whether another open file description holds a lock on the range; takes none.
  LockState ProbeRange(uint64_t offset, uint64_t length) const;
  // Gives up the sharing-mode lock of Open while the file stays open (its
  // byte-range locks are kept: they live in a lock space of their own).
  void DropShareLock();

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

// A stat(2) result's status change time, in nanoseconds since 1970.
int64_t ChangeTimeOf(const struct stat& st);

// Whole-file helpers for small files (lists, templates, test fixtures).
int ReadWholeFile(const std::string& path, std::string* out);
int WriteWholeFile(const std::string& path, const std::string& data);
// Creates the file when missing. `opened` (if given) tells whether the file was
// opened, so that a caller can tell a failed open from a failed write or close.
int AppendToFile(const std::string& path, const std::string& data, bool* opened = nullptr);
int DeleteFile(const std::string& path);
// True when `path` is a regular file this process may read and write: an open
// that fails on such a file met another holder's lock (DOS error 5 stands for
// both a sharing conflict and no access).
bool IsReadWritableFile(const std::string& path);
// Why `path` cannot be opened for reading and writing, in the system's words
// ("Permission denied"); empty when it can (a refusal of Open was then another
// holder's sharing lock).
std::string OpenForWritingError(const std::string& path);

}  // namespace zk
