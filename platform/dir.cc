// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "platform/dir.h"

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

#include "platform/change_watch.h"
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

FileKind KindOfDirType(unsigned char type) {
  switch (type) {
    case DT_REG: return FileKind::kRegular;
    case DT_LNK: return FileKind::kSymlink;
    case DT_FIFO: return FileKind::kFifo;
    case DT_DIR: return FileKind::kDirectory;
    case DT_SOCK: return FileKind::kSocket;
    default: return FileKind::kDevice;  // character and block devices
  }
}

// The entries of `dir` that match `pattern`, sorted by name, each with its size
// and kind as stat(2) (`follow_links`) or lstat(2) sees it; with `regular_only`
// only regular files. An entry that is gone by the time it is looked at is left out.
// Without `follow_links` the kind comes from the directory record where it gives
// one, and the size is not looked at (0).
int ScanDirectory(const std::string& dir, std::string_view pattern, bool follow_links,
                  bool regular_only, std::vector<DirEntry>* out) {
  out->clear();
  std::string prefix = DirPrefix(dir);
  DIR* d = opendir(prefix.empty() ? "." : prefix.c_str());
  if (!d) return errno == ENOENT ? kDosPathNotFound : DosErrorFromErrno(errno);
  while (struct dirent* e = readdir(d)) {
    std::string_view name = e->d_name;
    if (name == "." || name == ".." || !WildcardMatch(pattern, name)) continue;
    // Without following links the directory record's type says what the entry
    // is; only a filesystem that does not say is asked entry by entry.
    if (!follow_links && e->d_type != DT_UNKNOWN) {
      out->push_back({std::string(name), 0, KindOfDirType(e->d_type)});
      continue;
    }
    struct stat st;
    std::string full = prefix + std::string(name);
    if ((follow_links ? stat(full.c_str(), &st) : lstat(full.c_str(), &st)) != 0) continue;
    if (regular_only && !S_ISREG(st.st_mode)) continue;
    out->push_back(
        {std::string(name), static_cast<uint64_t>(st.st_size), KindOfMode(st.st_mode)});
  }
  closedir(d);
  std::sort(out->begin(), out->end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return out->empty() ? kDosNoMoreFiles : kDosOk;
}

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*") return true;
  return MatchFrom(pattern, name);
}

int FindFiles(const std::string& dir, std::string_view pattern,
              std::vector<DirEntry>* out) {
  return ScanDirectory(dir, pattern, /*follow_links=*/true, /*regular_only=*/true, out);
}

int FindEntries(const std::string& dir, std::string_view pattern,
                std::vector<DirEntry>* out) {
  return ScanDirectory(dir, pattern, /*follow_links=*/false, /*regular_only=*/false, out);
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

namespace {

std::string LowerText(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Lower(c);
  return out;
}

// The names of the directories that are searched again and again (a file area that
// receives one file per TIC), kept in memory and kept true by the kernel's change
// events for them, which are read before every answer. Anything unforeseen (lost
// events, a watch ended, a failed read) drops what is kept; the next search then
// reads the directory. Only absolute directories on a local filesystem, and at
// most kMaxDirs.
class KeptDirNames {
 public:
  static KeptDirNames& Get() {
    static KeptDirNames kept;
    return kept;
  }

  // Find, only where the names are kept already (nothing is read to keep them).
  bool Answers(const std::string& prefix, const std::string& name, std::string* found) {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      if (prefixes_.find(prefix) == prefixes_.end()) return false;
    }
    return Find(prefix, name, found);
  }
  // The spelling of `name` in the directory `prefix` (ending in "/"): `name`
  // itself when it is there, else the first in byte order of any letter case;
  // false when the names are not kept.
  bool Find(const std::string& prefix, const std::string& name, std::string* found) {
    std::lock_guard<std::mutex> hold(mutex_);
    ReadEvents();
    auto at = prefixes_.find(prefix);
    if (at == prefixes_.end()) {
      if (!Keep(prefix)) return false;
      at = prefixes_.find(prefix);
    }
    const std::set<std::string>& names = dirs_[at->second][LowerText(name)];
    found->assign(names.empty() ? std::string() : names.count(name) ? name : *names.begin());
    return true;
  }

 private:
  static constexpr size_t kMaxDirs = 8;
  static constexpr size_t kMaxNames = 200000;
  using Names = std::map<std::string, std::set<std::string>>;  // lowered -> spellings

  // A directory's names are kept from its second search on.
  bool Keep(const std::string& prefix) {
    if (prefix.empty() || prefix[0] != '/' || dirs_.size() >= kMaxDirs) return false;
    if (searched_.size() > 256) searched_.clear();
    if (++searched_[prefix] < 2) return false;
    // Once the kernel refused the descriptor (the per-user limit of inotify
    // instances) nothing is kept, and nothing is tried again.
    if (fd_ < 0 && !refused_) {
      fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
      refused_ = fd_ < 0;
    }
    if (fd_ < 0) return false;
    // Names another machine adds or removes (a network filesystem) give no events
    // here: such a directory is searched on the disk every time (and its count set
    // so far back that it is not looked at again).
    if (!OnLocalFilesystem(prefix)) {
      searched_[prefix] = INT_MIN;
      return false;
    }
    int wd = inotify_add_watch(fd_, prefix.c_str(),
                               IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                   IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
    if (wd < 0) return false;
    // Listed after the watch began: a change meanwhile also comes as an event,
    // applied on top of the listing at the next search.
    Names names;
    DIR* d = opendir(prefix.c_str());
    if (!d) {
      inotify_rm_watch(fd_, wd);
      return false;
    }
    size_t count = 0;
    while (struct dirent* e = readdir(d)) {
      if (++count > kMaxNames) break;
      names[LowerText(e->d_name)].insert(e->d_name);
    }
    closedir(d);
    if (count > kMaxNames) {  // too many to keep: searched on the disk
      inotify_rm_watch(fd_, wd);
      return false;
    }
    dirs_[wd] = std::move(names);
    prefixes_[prefix] = wd;
    return true;
  }

  void Drop(int wd) {
    dirs_.erase(wd);
    std::erase_if(prefixes_, [wd](const auto& p) { return p.second == wd; });
  }
  void DropAll() {
    for (const auto& [wd, names] : dirs_) inotify_rm_watch(fd_, wd);
    dirs_.clear();
    prefixes_.clear();
  }

  void ReadEvents() {
    if (fd_ < 0 || dirs_.empty()) return;
    if (!ReadChangeEvents(fd_, [this](const inotify_event& e) { Apply(e); })) DropAll();
  }

  void Apply(const inotify_event& e) {
    if (e.mask & IN_Q_OVERFLOW) {
      DropAll();
      return;
    }
    auto dir = dirs_.find(e.wd);
    if (dir == dirs_.end()) return;
    if (e.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
      if (!(e.mask & IN_IGNORED)) inotify_rm_watch(fd_, e.wd);
      Drop(e.wd);
      return;
    }
    if (e.len == 0) return;
    const std::string name(e.name);  // NUL-padded
    std::set<std::string>& spellings = dir->second[LowerText(name)];
    if (e.mask & (IN_CREATE | IN_MOVED_TO)) spellings.insert(name);
    if (e.mask & (IN_DELETE | IN_MOVED_FROM)) spellings.erase(name);
  }

  std::mutex mutex_;
  int fd_ = -1;
  bool refused_ = false;
  std::map<int, Names> dirs_;              // by watch
  std::map<std::string, int> prefixes_;    // directory -> watch
  std::map<std::string, int> searched_;    // directory -> searches before it is kept
};

std::string ScanForName(const std::string& prefix, const std::string& name) {
  DIR* d = opendir(prefix.empty() ? "." : prefix.c_str());
  if (!d) return "";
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
  return found;
}

}  // namespace

std::string ResolveName(const std::string& dir, const std::string& name) {
  // A directory whose names are kept answers without a look at the disk.
  std::string prefix = DirPrefix(dir), found;
  if (!name.empty() && KeptDirNames::Get().Answers(prefix, name, &found))
    return prefix + (found.empty() ? name : found);
  FileKind kind;
  return ResolveName(dir, name, &kind);
}

std::string ResolveName(const std::string& dir, const std::string& name, FileKind* kind) {
  std::string prefix = DirPrefix(dir);
  std::string exact = prefix + name;
  struct stat st;
  *kind = FileKind::kMissing;
  if (name.empty()) return exact;
  if (lstat(exact.c_str(), &st) == 0) {
    *kind = KindOfMode(st.st_mode);
    return exact;
  }
  std::string found;
  if (!KeptDirNames::Get().Find(prefix, name, &found)) found = ScanForName(prefix, name);
  if (found.empty()) return exact;
  if (lstat((prefix + found).c_str(), &st) == 0) *kind = KindOfMode(st.st_mode);
  return prefix + found;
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
