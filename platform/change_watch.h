// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

// Change signals for files whose contents a run keeps in memory.
//
// A plain file's time stamps are too coarse to tell whether it changed since it was
// read (two writes within one tick look alike); the kernel's change events are not.
// A FileWatch follows one file and says whether it may have changed since the last
// time it was asked: the caller keeps what it read while the answer is "no" and
// reads the file again after a "yes". The answer errs on the side of "yes": the
// first answer, a file that cannot be followed (it does not exist, it lies on a
// filesystem other programs may change from another machine, no change events),
// events the kernel lost, a watch that ended, all answer "yes".
//
// What counts as a change:
//   kContent  any write, truncation or attribute change of the file, a rename or
//             removal of it, another file put in its place.
//   kName     only what can take the name away from the file: a rename or removal
//             of it (a removal shows as its link count), another file put in its
//             place; writes by anyone do not count. For a file kept open for
//             appending.
// A watch by path follows the name: once the file under it was renamed, removed or
// replaced, the next answer is "yes" and from then on the file found under the name
// is followed. A watch of an open descriptor follows that file under any name.
// Writes through a shared memory mapping give no events: the programs that share
// these files write with write(2).
//
// The events are read before every answer; inside a ChangeRound only before the
// first answer of the round, for one unit of work (a TIC) that may see another
// program's change at its next round, as the database lookups of a round do.
#pragma once

#include <sys/inotify.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zk {

enum class WatchFor { kContent, kName };

class FileWatch {
 public:
  FileWatch() = default;  // follows nothing: every answer is "yes"
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  // Follows the file named `path` (absolute), replacing what was followed before.
  void WatchPath(const std::string& path, WatchFor what);
  // Follows the open file `fd` (its contents), replacing what was followed before.
  void WatchDescriptor(int fd);
  // Stops following.
  void Stop();

  // True when the file may have changed since the last call (see above).
  bool Changed();
  // The same with the events read now, inside a round too: for a file whose every
  // use must see a change made just before it (a list kept open for appending).
  bool ChangedNow();
  // Whether the kernel follows the file now (else every answer is "yes").
  bool Following() const;

  // The kernel's watch of one file, shared by the FileWatches of that file.
  struct Kernel;

 private:
  void Follow();  // (re)starts the kernel's watch of what is followed, when it can
  bool Answer(bool read_now);

  std::string path_;  // by path, or "/proc/self/fd/N" for a descriptor
  bool by_name_ = false;
  bool name_only_ = false;
  std::shared_ptr<Kernel> kernel_;
  uint64_t seen_ = 0;        // the kernel watch's counted events at the last answer
  uint64_t seen_names_ = 0;  // its name events at the last answer
  uint64_t seen_lost_ = 0;   // the count of lost-event reports at the last answer
  bool fresh_ = true;        // nothing answered yet since the watch began
};

// Whether `path` lies on a filesystem whose every change passes through this
// machine's kernel, and so through its change events. Network filesystems and FUSE
// do not (another machine changes them unseen): what lies there is read afresh.
bool OnLocalFilesystem(const std::string& path);

// For a file kept open under its name: starts `watch` following `path` by name
// (kName) and takes its first answer; true when the name still holds the open file
// `fd` (nobody renamed it between the open and the watch), so that the watch's
// answers are about that file.
bool FollowOpenFileByName(FileWatch* watch, const std::string& path, int fd);

// Reads every event queued on the inotify descriptor `fd` (opened non-blocking),
// handing each to `on_event`; false when a read failed (then nothing known about
// what was watched can be trusted).
bool ReadChangeEvents(int fd, const std::function<void(const inotify_event&)>& on_event);

// Between BeginChangeRound and the matching EndChangeRound (rounds nest) the change
// events are read once, before the first answer of any FileWatch.
void BeginChangeRound();
void EndChangeRound();
class ChangeRound {
 public:
  ChangeRound() { BeginChangeRound(); }
  ~ChangeRound() { EndChangeRound(); }
  ChangeRound(const ChangeRound&) = delete;
  ChangeRound& operator=(const ChangeRound&) = delete;
};

}  // namespace zk
