// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "platform/file_system.h"

#include <fcntl.h>
#include <stdio.h>
#include <signal.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <utility>

#include "platform/dir.h"
#include "platform/dos_error.h"
#include "platform/paths.h"

namespace zk {
namespace {

int LastError(bool writing = false) { return DosErrorFromErrno(errno, writing); }

FileSystem& RealFileSystem() {
  static FileSystem real;
  return real;
}

std::atomic<FileSystem*> g_current{nullptr};

// The path to report for a failed rename or link from `source` to `destination`:
// the source when it is missing, else the destination (its directory is missing
// or cannot be written).
const std::string& FailedEnd(const std::string& source, const std::string& destination) {
  struct stat st;
  return ::stat(source.c_str(), &st) == 0 ? destination : source;
}

}  // namespace

int FileSystem::WriteAt(int fd, uint64_t offset, const void* buf, size_t n) {
  size_t total = 0;
  while (total < n) {
    ssize_t r = ::pwrite(fd, static_cast<const char*>(buf) + total, n - total,
                         static_cast<off_t>(offset + total));
    if (r < 0) {
      if (errno == EINTR) continue;
      return LastError(true);
    }
    total += static_cast<size_t>(r);
  }
  return kDosOk;
}

int FileSystem::Write(int fd, const void* buf, size_t n) {
  size_t total = 0;
  while (total < n) {
    ssize_t r = ::write(fd, static_cast<const char*>(buf) + total, n - total);
    if (r < 0) {
      if (errno == EINTR) continue;
      return LastError(true);
    }
    total += static_cast<size_t>(r);
  }
  return kDosOk;
}

int FileSystem::Sync(int fd) { return fdatasync(fd) == 0 ? kDosOk : LastError(true); }

int FileSystem::Rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? kDosOk : LastError(true);
}

int FileSystem::RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    return kDosOk;
  switch (errno) {
    case EEXIST:
      return kDosFileExists;
    case EXDEV:
      return kDosNotSameDevice;
    case EINVAL: case ENOSYS: case EOPNOTSUPP:
      return kDosInvalidFunction;
    default:
      return LastError(true);
  }
}

int FileSystem::Link(const std::string& from, const std::string& to) {
  if (::link(from.c_str(), to.c_str()) == 0) return kDosOk;
  if (errno == EXDEV || errno == EPERM || errno == EMLINK) return kDosNotSameDevice;
  return LastError(true);
}

int FileSystem::Remove(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? kDosOk : LastError();
}

LockState FileSystem::LockRange(int fd, uint64_t offset, uint64_t length,
                                bool probe_only) {
  struct flock fl = {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  while (fcntl(fd, probe_only ? F_OFD_GETLK : F_OFD_SETLK, &fl) != 0) {
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EACCES) return LockState::kHeld;
    // EINVAL (a kernel without OFD locks), ENOLCK and EOPNOTSUPP (a filesystem
    // that keeps none): nothing can be told from here.
    return LockState::kUntestable;
  }
  if (probe_only && fl.l_type != F_UNLCK) return LockState::kHeld;
  return LockState::kFree;
}

int FileSystem::CreateUnnamed(const std::string& dir, int* fd) {
  *fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (*fd >= 0) return kDosOk;
  // Kernels without unnamed files read the flag as a directory open (EISDIR);
  // filesystems without them answer EOPNOTSUPP.
  if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return kDosInvalidFunction;
  return LastError(true);
}

int FileSystem::LinkUnnamed(int fd, const std::string& path) {
  // Naming the descriptor itself (AT_EMPTY_PATH) spares the walk through /proc;
  // older kernels allow it only with a capability and answer ENOENT, and from then
  // on the process names its files through /proc, which any process may do for
  // its own.
  static std::atomic<bool> by_descriptor{true};
  if (by_descriptor.load(std::memory_order_relaxed)) {
    if (::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return kDosOk;
    if (errno == EEXIST) return kDosFileExists;
    if (errno == ENOENT || errno == EPERM) by_descriptor.store(false, std::memory_order_relaxed);
  }
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
    return kDosOk;
  switch (errno) {
    case EEXIST:
      return kDosFileExists;
    // Also a file that was named once and lost that name again, which cannot
    // take another (ENOENT).
    case ENOENT: case EPERM: case EXDEV: case EINVAL: case EOPNOTSUPP: case EMLINK:
      return kDosInvalidFunction;
    default:
      return LastError(true);
  }
}

int FileSystem::CopyData(int in, int out) {
  // Where the filesystem shares data copy-on-write (btrfs, XFS), a whole file is
  // cloned: a large copy then costs nothing. The clone takes the whole file, so
  // only from its start.
  if (::lseek(in, 0, SEEK_CUR) == 0 && ::ioctl(out, FICLONE, in) == 0) return kDosOk;
  while (true) {
    ssize_t n = copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
    if (n == 0) return kDosOk;
    if (n > 0) continue;
    if (errno == EINTR) continue;
    if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) break;
    return LastError(true);
  }
  return CopyByWrites(in, out);
}

int FileSystem::CopyByWrites(int in, int out) {
  static constexpr size_t kBlock = 1 << 20;
  std::string buffer(kBlock, '\0');
  while (true) {
    ssize_t got = ::read(in, buffer.data(), kBlock);
    if (got == 0) return kDosOk;
    if (got < 0) {
      if (errno == EINTR) continue;
      return kDosReadError;
    }
    if (int err = Write(out, buffer.data(), static_cast<size_t>(got))) return err;
  }
}

FileSystem& CurrentFileSystem() {
  FileSystem* fs = g_current.load(std::memory_order_acquire);
  return fs ? *fs : RealFileSystem();
}

void SetFileSystem(FileSystem* fs) { g_current.store(fs, std::memory_order_release); }

std::string TemporaryNameBeside(const std::string& destination) {
  static std::atomic<unsigned> counter{0};
  return DirectoryPart(destination) + ".zk-" + std::to_string(getpid()) + "-" +
         std::to_string(counter.fetch_add(1)) + ".tmp";
}

bool IsStaleTemporaryName(const std::string& name) {
  // ".zk-" [ "msg-" ] digits "-" digits ".tmp"
  std::string_view rest = name;
  if (!rest.starts_with(".zk-") || !rest.ends_with(".tmp")) return false;
  rest = rest.substr(4, rest.size() - 8);
  if (rest.starts_with("msg-")) rest.remove_prefix(4);
  const size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash > 10 || dash + 1 == rest.size())
    return false;
  for (size_t i = 0; i < rest.size(); ++i)
    if (i != dash && (rest[i] < '0' || rest[i] > '9')) return false;
  const pid_t pid = static_cast<pid_t>(std::stol(std::string(rest.substr(0, dash))));
  if (pid <= 0 || pid == getpid()) return false;
  // A process that is not there (or, EPERM, one of another user: still running).
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

void RemoveStaleTemporaries(const std::string& dir, std::vector<std::string>* removed) {
  std::vector<std::string> names;
  if (dir.empty() || ListFileNames(dir, "*.*", &names) != kDosOk) return;
  for (const std::string& name : names)
    if (IsStaleTemporaryName(name) && CurrentFileSystem().Remove(dir + name) == kDosOk)
      removed->push_back(name);
}

// ---- Replacing a file -----------------------------------------------------------

ReplacementFile::ReplacementFile(std::string destination)
    : destination_(std::move(destination)), temporary_(TemporaryNameBeside(destination_)) {}

ReplacementFile::~ReplacementFile() {
  if (!pending_) return;
  file_.Close();
  CurrentFileSystem().Remove(temporary_);
}

int ReplacementFile::Create(ShareMode mode) {
  int err = file_.Create(temporary_, mode, /*exclusive=*/true);
  pending_ = err == kDosOk;
  return err;
}

int ReplacementFile::Commit(bool durable) {
  if (!pending_) return kDosInvalidHandle;
  int err = durable ? file_.Sync() : kDosOk;
  int close = file_.Close();
  if (err == kDosOk) err = close;
  if (err == kDosOk) err = CurrentFileSystem().Rename(temporary_, destination_);
  if (err != kDosOk) return err;  // the destructor removes the temporary
  pending_ = false;
  return kDosOk;
}

int ReplacementFile::CommitNew(bool durable) {
  if (!pending_) return kDosInvalidHandle;
  int err = durable ? file_.Sync() : kDosOk;
  int close = file_.Close();
  if (err == kDosOk) err = close;
  if (err != kDosOk) return err;
  FileSystem& fs = CurrentFileSystem();
  err = fs.Link(temporary_, destination_);
  if (err == kDosNotSameDevice) {
    // No hard links here: a rename, only while the name is free.
    struct stat st;
    err = ::lstat(destination_.c_str(), &st) == 0 ? kDosFileExists
                                                  : fs.Rename(temporary_, destination_);
    if (err == kDosOk) pending_ = false;
    return err;
  }
  return err;  // the destructor removes the temporary name
}

int CreateFileWhole(const std::string& path, std::string_view data) {
  ReplacementFile out(path);
  if (int err = out.Create()) return err;
  if (int err = out.file().Write(data.data(), data.size())) return err;
  return out.CommitNew();
}

int ReplaceFileWhole(const std::string& path, std::string_view data) {
  ReplacementFile out(path);
  if (int err = out.Create()) return err;
  if (int err = out.file().Write(data.data(), data.size())) return err;
  return out.Commit();
}

// ---- Copies and moves -----------------------------------------------------------

FileStep CopyThroughTemporary(const std::string& source, const std::string& destination,
                              bool durable) {
  int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return {LastError(), source};
  ReplacementFile out(destination);
  int err = out.Create(ShareMode::kDenyNone);
  if (err == kDosOk) err = CurrentFileSystem().CopyData(in, out.file().fd());
  ::close(in);
  if (err == kDosOk) err = out.Commit(durable);
  if (err != kDosOk) return {err, destination};
  return {};
}

FileStep MoveFileTo(const std::string& source, const std::string& destination) {
  FileSystem& fs = CurrentFileSystem();
  int err = fs.Rename(source, destination);
  if (err == kDosOk) {
    StampNow(destination);
    return {};
  }
  if (err != kDosNotSameDevice) return {err, FailedEnd(source, destination)};
  FileStep copy = CopyThroughTemporary(source, destination, /*durable=*/true);
  if (!copy.ok()) return copy;
  if (int rm = fs.Remove(source)) return {rm, source};
  return {};
}

FileStep MoveNoReplace(const std::string& source, const std::string& destination) {
  int err = CurrentFileSystem().RenameNoReplace(source, destination);
  if (err == kDosOk) return {};
  if (err == kDosFileExists || err == kDosInvalidFunction || err == kDosNotSameDevice)
    return {err, destination};
  return {err, FailedEnd(source, destination)};
}

FileStep LinkOrCopy(const std::string& source, const std::string& destination) {
  FileSystem& fs = CurrentFileSystem();
  // Where there is no destination yet the link itself puts the file in place in
  // one step.
  int err = fs.Link(source, destination);
  if (err == kDosOk) return {};
  if (err != kDosFileExists && err != kDosNotSameDevice)
    return {err, FailedEnd(source, destination)};
  if (err == kDosNotSameDevice)
    return CopyThroughTemporary(source, destination, /*durable=*/true);
  // Linked under a temporary name first, so that an existing destination is
  // replaced in one step.
  std::string temporary = TemporaryNameBeside(destination);
  err = fs.Link(source, temporary);
  if (err == kDosOk) {
    err = fs.Rename(temporary, destination);
    if (err != kDosOk) {
      fs.Remove(temporary);
      return {err, destination};
    }
    // A destination that already was a link to the source (placed by a run that
    // was killed before it finished) makes the rename a no-op that keeps the
    // temporary name.
    struct stat st;
    if (::lstat(temporary.c_str(), &st) == 0) fs.Remove(temporary);
    return {};
  }
  if (err != kDosNotSameDevice) return {err, FailedEnd(source, destination)};
  return CopyThroughTemporary(source, destination, /*durable=*/true);
}

void StampNow(const std::string& path) { utimensat(AT_FDCWD, path.c_str(), nullptr, 0); }

int FlushFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return LastError(true);
  int err = CurrentFileSystem().Sync(fd);
  ::close(fd);
  return err;
}

}  // namespace zk
