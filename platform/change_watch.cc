// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "platform/change_watch.h"

#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <map>
#include <mutex>

namespace zk {

struct FileWatch::Kernel {
  int wd = -1;
  int users = 0;
  bool ended = false;        // the kernel ended it (IN_IGNORED)
  uint64_t events = 0;       // every event
  uint64_t name_events = 0;  // the events that can take the name from the file
};

namespace {

constexpr uint32_t kNameEvents = IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF;
constexpr uint32_t kContentEvents = kNameEvents | IN_MODIFY;

using Kernel = FileWatch::Kernel;

// The process's one inotify descriptor and its watches.
class Watches {
 public:
  // Never destroyed: a FileWatch may end after the static objects at exit.
  static Watches& Get() {
    static Watches* watches = new Watches;
    return *watches;
  }

  std::mutex mutex;
  int round_depth = 0;
  bool round_read = false;  // the events were read in this round
  uint64_t lost = 0;        // reports of lost events

  // False once the kernel refused the descriptor (the per-user limit of inotify
  // instances): then nothing is followed, and nothing is tried again.
  bool Available() {
    if (fd_ < 0 && !refused_) {
      fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
      refused_ = fd_ < 0;
    }
    return fd_ >= 0;
  }

  std::shared_ptr<Kernel> Add(const std::string& path, uint32_t mask) {
    if (!Available()) return nullptr;
    // A file already watched keeps its watch, which then reports both kinds.
    int wd = inotify_add_watch(fd_, path.c_str(), mask | IN_MASK_ADD);
    if (wd < 0) return nullptr;
    std::shared_ptr<Kernel>& w = by_wd_[wd];
    if (!w) {
      w = std::make_shared<Kernel>();
      w->wd = wd;
    }
    ++w->users;
    return w;
  }

  void Release(const std::shared_ptr<Kernel>& w) {
    if (!w || --w->users > 0 || w->ended) return;
    inotify_rm_watch(fd_, w->wd);
    by_wd_.erase(w->wd);
  }

  // Everything queued, counted on its watch.
  void ReadPending() {
    if (fd_ < 0 || by_wd_.empty()) return;
    if (!ReadChangeEvents(fd_, [this](const inotify_event& e) { Count(e); })) ++lost;
  }

 private:
  void Count(const inotify_event& e) {
    if (e.mask & IN_Q_OVERFLOW) {
      ++lost;
      return;
    }
    auto at = by_wd_.find(e.wd);
    if (at == by_wd_.end()) return;
    Kernel& w = *at->second;
    ++w.events;
    if (e.mask & (kNameEvents | IN_IGNORED | IN_UNMOUNT)) ++w.name_events;
    if (e.mask & IN_IGNORED) {  // the number may be given to a new watch
      w.ended = true;
      by_wd_.erase(at);
    }
  }

  int fd_ = -1;
  bool refused_ = false;
  std::map<int, std::shared_ptr<Kernel>> by_wd_;
};

}  // namespace

bool OnLocalFilesystem(const std::string& path) {
  struct statfs fs;
  if (statfs(path.c_str(), &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
    case 0x01021994:  // tmpfs
    case 0x858458F6:  // ramfs
    case 0xF2F52010:  // f2fs
    case 0x2FC12FC1:  // zfs
    case 0xCA451A4E:  // bcachefs
    case 0x52654973:  // reiserfs
    case 0x3153464A:  // jfs
    case 0x794C7630:  // overlayfs
    case 0x4D44:      // vfat
    case 0x2011BAB0:  // exfat
      return true;
    default:
      return false;
  }
}

bool FollowOpenFileByName(FileWatch* watch, const std::string& path, int fd) {
  watch->WatchPath(path, WatchFor::kName);
  watch->ChangedNow();
  struct stat opened, named;
  return watch->Following() && fstat(fd, &opened) == 0 && stat(path.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

bool ReadChangeEvents(int fd, const std::function<void(const inotify_event&)>& on_event) {
  alignas(inotify_event) char buf[16384];
  while (true) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return true;
    if (n <= 0) return false;
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      on_event(*e);
    }
    // Room was left for one more event: there was none when the read was made.
    if (static_cast<size_t>(n) + sizeof(inotify_event) + NAME_MAX + 1 <= sizeof buf) return true;
  }
}

FileWatch::~FileWatch() { Stop(); }

void FileWatch::Stop() {
  Watches& watches = Watches::Get();
  std::lock_guard<std::mutex> hold(watches.mutex);
  watches.Release(kernel_);
  kernel_.reset();
  path_.clear();
  fresh_ = true;
}

void FileWatch::WatchPath(const std::string& path, WatchFor what) {
  Stop();
  path_ = path;
  by_name_ = true;
  name_only_ = what == WatchFor::kName;
  std::lock_guard<std::mutex> hold(Watches::Get().mutex);
  Follow();
}

void FileWatch::WatchDescriptor(int fd) {
  Stop();
  if (fd < 0) return;
  path_ = "/proc/self/fd/" + std::to_string(fd);
  by_name_ = false;
  name_only_ = false;
  std::lock_guard<std::mutex> hold(Watches::Get().mutex);
  Follow();
}

void FileWatch::Follow() {
  Watches& watches = Watches::Get();
  watches.Release(kernel_);
  kernel_.reset();
  if (path_.empty() || path_[0] != '/' || !watches.Available() || !OnLocalFilesystem(path_))
    return;
  kernel_ = watches.Add(path_, name_only_ ? kNameEvents : kContentEvents);
}

bool FileWatch::Changed() { return Answer(false); }

bool FileWatch::ChangedNow() { return Answer(true); }

bool FileWatch::Answer(bool read_now) {
  if (path_.empty()) return true;
  Watches& watches = Watches::Get();
  std::lock_guard<std::mutex> hold(watches.mutex);
  if (read_now || watches.round_depth == 0 || !watches.round_read) {
    watches.ReadPending();
    watches.round_read = watches.round_depth > 0;
  }
  auto counted = [this] { return name_only_ ? kernel_->name_events : kernel_->events; };
  const bool changed = fresh_ || !kernel_ || kernel_->ended || counted() != seen_ ||
                       watches.lost != seen_lost_;
  // A watch that ended, or a name that may lead to another file now: what the
  // name holds is followed from here on.
  if (!kernel_ || kernel_->ended || (by_name_ && kernel_->name_events != seen_names_))
    Follow();
  seen_ = kernel_ ? counted() : 0;
  seen_names_ = kernel_ ? kernel_->name_events : 0;
  seen_lost_ = watches.lost;
  fresh_ = false;
  return changed;
}

bool FileWatch::Following() const {
  std::lock_guard<std::mutex> hold(Watches::Get().mutex);
  return kernel_ && !kernel_->ended;
}

void BeginChangeRound() {
  Watches& watches = Watches::Get();
  std::lock_guard<std::mutex> hold(watches.mutex);
  if (watches.round_depth++ == 0) watches.round_read = false;
}

void EndChangeRound() {
  Watches& watches = Watches::Get();
  std::lock_guard<std::mutex> hold(watches.mutex);
  if (watches.round_depth > 0 && --watches.round_depth == 0) watches.round_read = false;
}

}  // namespace zk
