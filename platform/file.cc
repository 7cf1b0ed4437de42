// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "platform/file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/dos_error.h"
#include "platform/file_system.h"

namespace zk {
namespace {

int LastError(bool writing = false) { return DosErrorFromErrno(errno, writing); }

// Takes the flock that stands for the DOS sharing mode; closes fd on conflict.
int TakeShareLock(int fd, ShareMode mode) {
  int op = (mode == ShareMode::kExclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
  while (flock(fd, op) != 0) {
    if (errno == EINTR) continue;
    int err = errno == EWOULDBLOCK ? kDosAccessDenied : LastError();
    ::close(fd);
    return err;
  }
  return kDosOk;
}

bool OfdLock(int fd, short type, uint64_t offset, uint64_t length) {
  struct flock fl = {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  fl.l_pid = 0;
  while (fcntl(fd, F_OFD_SETLK, &fl) != 0) {
    if (errno == EINTR) continue;
    return false;
  }
  return true;
}

}  // namespace

int64_t ChangeTimeOf(const struct stat& st) {
  return static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
}

File::~File() { Close(); }

File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

int File::Open(const std::string& path, ShareMode mode) {
  Close();
  int flags = (mode == ShareMode::kReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC;
  int fd = ::open(path.c_str(), flags);
  if (fd < 0) return LastError();
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return kDosAccessDenied;
  }
  if (int err = TakeShareLock(fd, mode)) return err;
  fd_ = fd;
  path_ = path;
  return kDosOk;
}

int File::Create(const std::string& path, ShareMode mode, bool exclusive) {
  Close();
  int flags = O_RDWR | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : 0);
  int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return LastError(true);
  if (int err = TakeShareLock(fd, mode)) return err;
  // Truncate only once we hold the file in its sharing mode.
  if (!exclusive && ftruncate(fd, 0) != 0) {
    int err = LastError(true);
    ::close(fd);
    return err;
  }
  fd_ = fd;
  path_ = path;
  return kDosOk;
}

int File::CreateNew(const std::string& path) {
  Close();
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return LastError(true);
  fd_ = fd;
  path_ = path;
  return kDosOk;
}

int File::CreateUnnamed(const std::string& dir) {
  Close();
  int fd = -1;
  if (int err = CurrentFileSystem().CreateUnnamed(dir, &fd)) return err;
  fd_ = fd;
  path_ = dir;
  return kDosOk;
}

int File::LinkUnnamed(const std::string& path) {
  if (fd_ < 0) return kDosInvalidHandle;
  int err = CurrentFileSystem().LinkUnnamed(fd_, path);
  if (err == kDosOk) path_ = path;
  return err;
}

int File::OpenAppend(const std::string& path) {
  Close();
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return LastError();
  fd_ = fd;
  path_ = path;
  return kDosOk;
}

int File::OpenNoFollow(const std::string& path, FileKind* kind, uint64_t* size,
                       int64_t* changed) {
  Close();
  *size = 0;
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    *kind = err == ENOENT ? FileKind::kMissing : err == ELOOP ? FileKind::kSymlink
                                                              : FileKind::kRegular;
    return *kind == FileKind::kSymlink ? kDosOk : DosErrorFromErrno(err);
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    int err = LastError();
    ::close(fd);
    *kind = FileKind::kRegular;
    return err;
  }
  *kind = KindOfMode(st.st_mode);
  if (*kind != FileKind::kRegular) {
    ::close(fd);
    return kDosOk;
  }
  *size = static_cast<uint64_t>(st.st_size);
  if (changed) *changed = ChangeTimeOf(st);
  fd_ = fd;
  path_ = path;
  return kDosOk;
}

int File::TakeReadShare() {
  if (fd_ < 0) return kDosInvalidHandle;
  while (flock(fd_, LOCK_SH | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    return errno == EWOULDBLOCK ? kDosAccessDenied : LastError();
  }
  return kDosOk;
}

int File::Close() {
  if (fd_ < 0) return kDosOk;
  int rc = ::close(fd_);
  fd_ = -1;
  return rc == 0 ? kDosOk : LastError();
}

int File::ReadAt(uint64_t offset, void* buf, size_t n, size_t* got) const {
  if (fd_ < 0) return kDosInvalidHandle;
  size_t total = 0;
  while (total < n) {
    ssize_t r = ::pread(fd_, static_cast<char*>(buf) + total, n - total,
                        static_cast<off_t>(offset + total));
    if (r < 0) {
      if (errno == EINTR) continue;
      if (got) *got = total;
      return kDosReadError;
    }
    if (r == 0) break;
    total += static_cast<size_t>(r);
  }
  if (got) *got = total;
  return kDosOk;
}

int File::ReadOnce(uint64_t offset, void* buf, size_t n, size_t* got) const {
  *got = 0;
  if (fd_ < 0) return kDosInvalidHandle;
  while (true) {
    ssize_t r = ::pread(fd_, buf, n, static_cast<off_t>(offset));
    if (r >= 0) {
      *got = static_cast<size_t>(r);
      return kDosOk;
    }
    if (errno != EINTR) return kDosReadError;
  }
}

int File::WriteAt(uint64_t offset, const void* buf, size_t n) {
  if (fd_ < 0) return kDosInvalidHandle;
  return CurrentFileSystem().WriteAt(fd_, offset, buf, n);
}

int File::Read(void* buf, size_t n, size_t* got) {
  if (fd_ < 0) return kDosInvalidHandle;
  size_t total = 0;
  while (total < n) {
    ssize_t r = ::read(fd_, static_cast<char*>(buf) + total, n - total);
    if (r < 0) {
      if (errno == EINTR) continue;
      if (got) *got = total;
      return kDosReadError;
    }
    if (r == 0) break;
    total += static_cast<size_t>(r);
  }
  if (got) *got = total;
  return kDosOk;
}

int File::Write(const void* buf, size_t n) {
  if (fd_ < 0) return kDosInvalidHandle;
  return CurrentFileSystem().Write(fd_, buf, n);
}

int File::Seek(uint64_t offset) {
  if (fd_ < 0) return kDosInvalidHandle;
  return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0 ? LastError() : kDosOk;
}

int File::Append(const void* buf, size_t n) {
  if (fd_ < 0) return kDosInvalidHandle;
  if (::lseek(fd_, 0, SEEK_END) < 0) return LastError();
  return Write(buf, n);
}

int File::AppendShared(const void* buf, size_t n) {
  if (fd_ < 0) return kDosInvalidHandle;
  while (flock(fd_, LOCK_SH | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    return errno == EWOULDBLOCK ? kDosAccessDenied : LastError();
  }
  int err = Write(buf, n);
  while (flock(fd_, LOCK_UN) != 0 && errno == EINTR) {
  }
  return err;
}

int64_t File::Size(int* error) const {
  struct stat st;
  if (fd_ < 0 || fstat(fd_, &st) != 0) {
    if (error) *error = fd_ < 0 ? kDosInvalidHandle : LastError();
    return -1;
  }
  if (error) *error = kDosOk;
  return static_cast<int64_t>(st.st_size);
}

int File::Truncate(uint64_t size) {
  if (fd_ < 0) return kDosInvalidHandle;
  return ftruncate(fd_, static_cast<off_t>(size)) == 0 ? kDosOk : LastError(true);
}

int File::Sync() {
  if (fd_ < 0) return kDosInvalidHandle;
  return CurrentFileSystem().Sync(fd_);
}

int File::StampNow() {
  if (fd_ < 0) return kDosInvalidHandle;
  return futimens(fd_, nullptr) == 0 ? kDosOk : LastError(true);
}

bool File::LockRange(uint64_t offset, uint64_t length, LockKind kind) {
  return fd_ >= 0 &&
         OfdLock(fd_, kind == LockKind::kShared ? F_RDLCK : F_WRLCK, offset, length);
}

bool File::UnlockRange(uint64_t offset, uint64_t length) {
  return fd_ >= 0 && OfdLock(fd_, F_UNLCK, offset, length);
}

LockState File::TryLockRange(uint64_t offset, uint64_t length) {
  if (fd_ < 0) return LockState::kUntestable;
  return CurrentFileSystem().LockRange(fd_, offset, length, /*probe_only=*/false);
}

LockState File::ProbeRange(uint64_t offset, uint64_t length) const {
  if (fd_ < 0) return LockState::kUntestable;
  return CurrentFileSystem().LockRange(fd_, offset, length, /*probe_only=*/true);
}

void File::DropShareLock() {
  if (fd_ < 0) return;
  while (flock(fd_, LOCK_UN) != 0 && errno == EINTR) {
  }
}

std::string OpenForWritingError(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  ::close(fd);
  return "";
}

int ReadWholeFile(const std::string& path, std::string* out) {
  File f;
  if (int err = f.Open(path, ShareMode::kReadOnly)) return err;
  int err = 0;
  int64_t size = f.Size(&err);
  if (size < 0) return err;
  out->assign(static_cast<size_t>(size), '\0');
  size_t got = 0;
  if (int rerr = f.ReadAt(0, out->data(), out->size(), &got)) return rerr;
  out->resize(got);
  return f.Close();
}

int WriteWholeFile(const std::string& path, const std::string& data) {
  File f;
  if (int err = f.Create(path, ShareMode::kDenyNone)) return err;
  if (int err = f.Write(data.data(), data.size())) return err;
  return f.Close();
}

int AppendToFile(const std::string& path, const std::string& data, bool* opened) {
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (opened) *opened = fd >= 0;
  if (fd < 0) return LastError(true);
  int err = CurrentFileSystem().Write(fd, data.data(), data.size());
  if (::close(fd) != 0 && err == kDosOk) err = LastError(true);
  return err;
}

bool IsReadWritableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         ::access(path.c_str(), R_OK | W_OK) == 0;
}

int DeleteFile(const std::string& path) {
  return CurrentFileSystem().Remove(path);
}

}  // namespace zk
