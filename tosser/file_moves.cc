#include "tosser/file_moves.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/log.h"
#include "platform/clock.h"
#include "platform/dos_error.h"
#include "platform/paths.h"

namespace zk {
namespace {

int LastDosError(bool writing = false) { return DosErrorFromErrno(errno, writing); }

// Copies all bytes of `in` to `out`: the kernel's copy first, plain reads and
// writes where it is not supported (other filesystems, pipes). Returns a DOS code.
int CopyData(int in, int out) {
  bool kernel_copy = true;
  while (kernel_copy) {
    ssize_t n = copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
    if (n == 0) return kDosOk;
    if (n > 0) continue;
    if (errno == EINTR) continue;
    if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
      kernel_copy = false;
      break;
    }
    return LastDosError(true);
  }
  static constexpr size_t kBlock = 1 << 20;
  std::string buffer(kBlock, '\0');
  while (true) {
    ssize_t got = read(in, buffer.data(), kBlock);
    if (got == 0) return kDosOk;
    if (got < 0) {
      if (errno == EINTR) continue;
      return kDosReadError;
    }
    for (ssize_t done = 0; done < got;) {
      ssize_t w = write(out, buffer.data() + done, static_cast<size_t>(got - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return LastDosError(true);
      }
      done += w;
    }
  }
}

std::string TemporaryNameBeside(const std::string& destination) {
  return DirectoryPart(destination) + ".zk-" + std::to_string(getpid()) + "-" +
         std::to_string(RandomBetween(0, 999999)) + ".tmp";
}

void TouchNow(const std::string& path) { utimensat(AT_FDCWD, path.c_str(), nullptr, 0); }

// Copies through a temporary name. With `durable` the data is flushed to the disk
// before the rename (a move deletes its source right after).
bool CopyThroughTemporary(const std::string& source, const std::string& destination,
                          bool durable) {
  int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    LogIoError(LastDosError(), source);
    return false;
  }
  std::string temporary = TemporaryNameBeside(destination);
  int out = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (out < 0) {
    LogIoError(LastDosError(true), destination);
    close(in);
    return false;
  }
  int error = CopyData(in, out);
  if (error == kDosOk && durable && fdatasync(out) != 0) error = LastDosError(true);
  close(in);
  if (close(out) != 0 && error == kDosOk) error = LastDosError(true);
  if (error == kDosOk && rename(temporary.c_str(), destination.c_str()) != 0)
    error = LastDosError(true);
  if (error != kDosOk) {
    unlink(temporary.c_str());
    LogIoError(error, destination);
    return false;
  }
  return true;
}

}  // namespace

bool CopyFile(const std::string& source, const std::string& destination) {
  return CopyThroughTemporary(source, destination, /*durable=*/false);
}

bool MoveFile(const std::string& source, const std::string& destination) {
  if (rename(source.c_str(), destination.c_str()) == 0) {
    TouchNow(destination);
    return true;
  }
  if (errno != EXDEV) {
    // The rename failed for a reason a copy would meet too (missing source,
    // unwritable directory): report it as the copy would.
    int error = LastDosError();
    struct stat st;
    LogIoError(error, stat(source.c_str(), &st) == 0 ? destination : source);
    return false;
  }
  if (!CopyThroughTemporary(source, destination, /*durable=*/true)) return false;
  if (unlink(source.c_str()) != 0) {
    LogIoError(LastDosError(), source);
    return false;
  }
  return true;
}

}  // namespace zk
