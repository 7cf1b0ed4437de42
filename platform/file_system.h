// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

// The file system under the programs: the few operations whose failure decides
// whether a file is kept, and the ways of writing a file that build on them.
//
// Every write, flush, rename, hard link and delete of the programs' files goes
// through one FileSystem: `File` writes through it, and so do the helpers below. The
// real one calls the kernel; a test installs a double (testing/faulty_file_system.h)
// that fails the Nth write or rename, or fills the disk after N bytes, and so shows
// what a failure at each step leaves behind.
//
// Unnamed files (CreateUnnamed, LinkUnnamed) are written whole before they take a
// name at all, for files whose names others pick up the moment they appear.
//
// The helpers keep one rule: a file under its real name is always whole. New data
// is written under a hidden temporary name beside the destination (".zk-PID-N.tmp",
// on the same filesystem, so the final rename is one step) and renamed into place;
// on any failure the temporary is removed and the destination is as it was.
//
// Every operation returns a DOS code (0 = success); see dos_error.h. The current
// FileSystem is process-wide, like the console: it is set by tests before the work
// they look at, never while another thread writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_error.h"
#include "platform/file.h"

namespace zk {

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // All of n bytes at `offset`, or at the file position (the end for files opened to
  // append). A short write is an error.
  virtual int WriteAt(int fd, uint64_t offset, const void* buf, size_t n);
  virtual int Write(int fd, const void* buf, size_t n);
  // The file's data reaches the disk.
  virtual int Sync(int fd);
  // Replaces `to` in one step. Across filesystems: kDosNotSameDevice.
  virtual int Rename(const std::string& from, const std::string& to);
  // Gives `from` the name `to` in one step only while nothing has that name:
  // kDosFileExists when something has it (both left as they are);
  // kDosInvalidFunction where the kernel or the filesystem cannot rename so;
  // across filesystems kDosNotSameDevice.
  virtual int RenameNoReplace(const std::string& from, const std::string& to);
  // A second name for a file. Where the filesystem has no hard links for it (another
  // filesystem, links not allowed): kDosNotSameDevice.
  virtual int Link(const std::string& from, const std::string& to);
  virtual int Remove(const std::string& path);
  // A new file in `dir` that has no name yet, open for writing in *fd: nothing of
  // it shows in the directory until LinkUnnamed names it, and a process that ends
  // before then leaves nothing behind. kDosInvalidFunction where the kernel or the
  // filesystem offers no unnamed files.
  virtual int CreateUnnamed(const std::string& dir, int* fd);
  // Names the unnamed file `fd` `path`, in the directory it was made in; a name
  // that is taken stays as it is (kDosFileExists) and the file can be named again.
  // kDosInvalidFunction where the kernel refuses to name it (no /proc, no right to
  // link a descriptor): the file must then be written another way.
  virtual int LinkUnnamed(int fd, const std::string& path);
  // Every byte of `in` from its position to its end, written to `out`. The real one
  // uses the kernel's copy where it can; every other way writes through Write.
  virtual int CopyData(int in, int out);
  // An exclusive open-file-description lock on a byte range of `fd` (kFree: it was
  // free and is now held), or with `probe_only` only whether another description
  // holds one. kUntestable where the filesystem has no such locks.
  virtual LockState LockRange(int fd, uint64_t offset, uint64_t length, bool probe_only);

 protected:
  // CopyData by plain reads, every block written through Write.
  int CopyByWrites(int in, int out);
};

// The real file system unless a test has installed another one.
FileSystem& CurrentFileSystem();
// Installs `fs` (not owned); nullptr puts the real one back.
void SetFileSystem(FileSystem* fs);

// Installs a file system for one scope (tests).
class ScopedFileSystem {
 public:
  explicit ScopedFileSystem(FileSystem* fs) { SetFileSystem(fs); }
  ~ScopedFileSystem() { SetFileSystem(nullptr); }
  ScopedFileSystem(const ScopedFileSystem&) = delete;
  ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;
};

// A hidden name in the destination's directory, unique to this process and call.
std::string TemporaryNameBeside(const std::string& destination);

// Whether `name` is one of our temporary names (".zk-PID-N.tmp", ".zk-msg-PID-N.tmp")
// that a process which is no longer running left behind (a run killed, or a
// power cut, before it renamed or removed it).
bool IsStaleTemporaryName(const std::string& name);
// Removes the stale temporaries of `dir` (nothing else, nothing of a process that
// still runs); the names removed go into *removed.
void RemoveStaleTemporaries(const std::string& dir, std::vector<std::string>* removed);

// A new file written under a temporary name and moved over `destination` by Commit.
// Until then the destination is untouched; a ReplacementFile that is not committed
// removes its temporary.
class ReplacementFile {
 public:
  explicit ReplacementFile(std::string destination);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  int Create(ShareMode mode = ShareMode::kExclusive);
  File& file() { return file_; }
  // Flushes (with `durable`), closes and renames the temporary into place.
  int Commit(bool durable = true);
  // The same for a file that must not replace one: the temporary takes the
  // destination's name only while nothing has it (kDosFileExists otherwise, the
  // file there left as it is).
  int CommitNew(bool durable = true);
  const std::string& temporary() const { return temporary_; }

 private:
  std::string destination_, temporary_;
  File file_;
  bool pending_ = false;
};

// `path` holds exactly `data` afterwards, on the disk; or it is as it was.
int ReplaceFileWhole(const std::string& path, std::string_view data);
// A new file `path` holding exactly `data`, or none at all; kDosFileExists when
// another file has the name meanwhile (it is left as it is).
int CreateFileWhole(const std::string& path, std::string_view data);

// Which path a failed copy or move is reported with: the source when it could not
// be read, else the destination.
struct FileStep {
  int error = kDosOk;
  std::string path;
  bool ok() const { return error == kDosOk; }
};

// Copies `source` to `destination` through a temporary; with `durable` the copy is
// on the disk before it takes the real name. An existing destination is replaced.
FileStep CopyThroughTemporary(const std::string& source, const std::string& destination,
                              bool durable);
// Moves a file: a rename on one filesystem, else a durable copy and the source's
// delete. The result carries the current date and time.
FileStep MoveFileTo(const std::string& source, const std::string& destination);
// Moves `source` to `destination` in one rename that never replaces
// (FileSystem::RenameNoReplace): kDosFileExists, kDosInvalidFunction and
// kDosNotSameDevice say that it must be done another way, and nothing moved.
FileStep MoveNoReplace(const std::string& source, const std::string& destination);
// A second name `destination` for `source` (replacing what was there in one step);
// where no hard link can be made, a durable copy. The source stays.
FileStep LinkOrCopy(const std::string& source, const std::string& destination);
// The data of the file at `path` reaches the disk.
int FlushFile(const std::string& path);
// The file's modification time becomes now.
void StampNow(const std::string& path);

}  // namespace zk
