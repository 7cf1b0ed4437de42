#include "platform/dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "platform/dos_error.h"

namespace zk {
namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool MatchFrom(std::string_view p, std::string_view n) {
  // Iterative glob with single-star backtracking.
  size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || Lower(p[pi]) == Lower(n[ni]))) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ni;
    } else if (star != std::string_view::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

std::string DirPrefix(const std::string& dir) {
  if (dir.empty()) return "";
  return dir.back() == '/' ? dir : dir + "/";
}

FileKind KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::kRegular;
  if (S_ISLNK(mode)) return FileKind::kSymlink;
  if (S_ISFIFO(mode)) return FileKind::kFifo;
  if (S_ISDIR(mode)) return FileKind::kDirectory;
  if (S_ISSOCK(mode)) return FileKind::kSocket;
  return FileKind::kDevice;  // character and block devices
}

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*") return true;
  return MatchFrom(pattern, name);
}

int FindFiles(const std::string& dir, std::string_view pattern,
              std::vector<DirEntry>* out) {
  out->clear();
  std::string prefix = DirPrefix(dir);
  DIR* d = opendir(prefix.empty() ? "." : prefix.c_str());
  if (!d) return errno == ENOENT ? kDosPathNotFound : DosErrorFromErrno(errno);
  while (struct dirent* e = readdir(d)) {
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    if (!WildcardMatch(pattern, name)) continue;
    struct stat st;
    std::string full = prefix + std::string(name);
    if (stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    out->push_back({std::string(name), static_cast<uint64_t>(st.st_size)});
  }
  closedir(d);
  std::sort(out->begin(), out->end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return out->empty() ? kDosNoMoreFiles : kDosOk;
}

int FindEntries(const std::string& dir, std::string_view pattern,
                std::vector<DirEntry>* out) {
  out->clear();
  std::string prefix = DirPrefix(dir);
  DIR* d = opendir(prefix.empty() ? "." : prefix.c_str());
  if (!d) return errno == ENOENT ? kDosPathNotFound : DosErrorFromErrno(errno);
  while (struct dirent* e = readdir(d)) {
    std::string_view name = e->d_name;
    if (name == "." || name == ".." || !WildcardMatch(pattern, name)) continue;
    struct stat st;
    std::string full = prefix + std::string(name);
    if (lstat(full.c_str(), &st) != 0) continue;  // gone meanwhile
    out->push_back(
        {std::string(name), static_cast<uint64_t>(st.st_size), KindOfMode(st.st_mode)});
  }
  closedir(d);
  std::sort(out->begin(), out->end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return out->empty() ? kDosNoMoreFiles : kDosOk;
}

FileKind InboundFileKind(const std::string& path, uint64_t* size) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return FileKind::kMissing;
  if (!S_ISREG(st.st_mode)) return KindOfMode(st.st_mode);
  // The entry may have been replaced between the look and the open: the open
  // neither follows a link nor waits on a FIFO, and fstat tells what was opened.
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP) return FileKind::kSymlink;
    // An unreadable regular file is still a regular file: the readers report it.
    return errno == ENOENT ? FileKind::kMissing : FileKind::kRegular;
  }
  bool ok = fstat(fd, &st) == 0;
  close(fd);
  if (!ok) return FileKind::kRegular;
  if (size) *size = static_cast<uint64_t>(st.st_size);
  return KindOfMode(st.st_mode);
}

const char* FileKindText(FileKind kind) {
  switch (kind) {
    case FileKind::kMissing:
      return "missing";
    case FileKind::kRegular:
      return "a regular file";
    case FileKind::kSymlink:
      return "a symbolic link";
    case FileKind::kFifo:
      return "a FIFO";
    case FileKind::kDevice:
      return "a device";
    case FileKind::kDirectory:
      return "a directory";
    case FileKind::kSocket:
      return "a socket";
  }
  return "not a regular file";
}

int ListFileNames(const std::string& dir, std::string_view pattern,
                  std::vector<std::string>* out) {
  out->clear();
  std::string prefix = DirPrefix(dir);
  DIR* d = opendir(prefix.empty() ? "." : prefix.c_str());
  if (!d) return errno == ENOENT ? kDosPathNotFound : DosErrorFromErrno(errno);
  while (struct dirent* e = readdir(d)) {
    std::string_view name = e->d_name;
    if (name == "." || name == ".." || !WildcardMatch(pattern, name)) continue;
    if (e->d_type != DT_REG) {
      if (e->d_type != DT_UNKNOWN && e->d_type != DT_LNK) continue;
      struct stat st;
      std::string full = prefix + std::string(name);
      if (stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    }
    out->emplace_back(name);
  }
  closedir(d);
  std::sort(out->begin(), out->end());
  return out->empty() ? kDosNoMoreFiles : kDosOk;
}

std::string ResolveName(const std::string& dir, const std::string& name) {
  std::string prefix = DirPrefix(dir);
  std::string exact = prefix + name;
  struct stat st;
  if (name.empty() || lstat(exact.c_str(), &st) == 0) return exact;
  DIR* d = opendir(prefix.empty() ? "." : prefix.c_str());
  if (!d) return exact;
  std::string found;
  while (struct dirent* e = readdir(d)) {
    std::string_view entry = e->d_name;
    if (entry.size() != name.size()) continue;
    if (std::equal(entry.begin(), entry.end(), name.begin(),
                   [](char a, char b) { return Lower(a) == Lower(b); })) {
      // Several spellings may exist; take the first in byte order for repeatability.
      if (found.empty() || entry < found) found = std::string(entry);
    }
  }
  closedir(d);
  return found.empty() ? exact : prefix + found;
}

std::string ResolvePath(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ResolveName("", path);
  return ResolveName(path.substr(0, slash + 1), path.substr(slash + 1));
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // "\" and ":" are path characters to the DOS systems a name is passed on to.
  return name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PathExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

bool MakeDirectories(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  return IsDirectory(path);
}

}  // namespace zk
