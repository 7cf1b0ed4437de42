// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

// FaultyFileSystem: a file system for tests that fails where it is told to.
//
// Installed with ScopedFileSystem, it passes every operation to the real file system
// and counts them; a planned fault makes the Nth write, flush, rename, link,
// delete or creation of an unnamed file (counted from the plan; naming an unnamed
// file is a link) fail with a DOS code, or the disk fill up after N
// more bytes (the write that crosses the limit writes what fits, then fails with
// 101, as a full disk does). It can also put every directory on a filesystem of its
// own, so that renames and links between directories take the copy path, and it
// can refuse unnamed files, or their naming, as a filesystem or kernel without
// them does, so that their writers take the way they have for such systems.
//
// A fault can be aimed at one file by a part of its path ({Fault::kWrite, 1,
// "RUNLATER"}: the first write to the run-later list fails).
//
// A fault table runs the work once clean to count its steps (Counts), then once per
// fault of EveryFault(counts), each in a fresh set-up:
//
//   FaultyFileSystem fs;
//   Counts steps = CountSteps(fs, work);
//   for (const Fault& fault : EveryFault(steps)) {
//     SCOPED_TRACE(fault.Name());
//     ... fresh files ...
//     fs.Plan(fault);
//     work();
//     ... nothing is lost ...
//   }
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace zk::test {

struct Counts {
  int writes = 0, syncs = 0, renames = 0, links = 0, removes = 0, unnamed = 0;
  uint64_t bytes = 0;
};

struct Fault {
  enum Kind { kNone, kWrite, kSync, kRename, kLink, kRemove, kDiskFull, kUnnamed };
  Fault() = default;
  Fault(Kind kind, uint64_t n, std::string path_part = "")
      : kind(kind), n(n), path_part(std::move(path_part)) {}
  Kind kind = kNone;
  uint64_t n = 0;  // the Nth call of the kind (1-based); for kDiskFull, bytes that fit
  // When set, only calls on files whose path holds this text count and fail (for a
  // rename or link: either path); the disk fills up for those files alone.
  std::string path_part;
  std::string Name() const;
};

class FaultyFileSystem : public FileSystem {
 public:
  FaultyFileSystem() = default;

  // Forgets the counts and plans `fault` (kNone: no fault).
  void Plan(const Fault& fault);
  void SeparateDirectories(bool on) { separate_directories_ = on; }
  // Unnamed files refused as where the filesystem has none (kFiles), or made but
  // never named (kLinks).
  enum class Unnamed { kOffered, kFiles, kLinks };
  void RefuseUnnamed(Unnamed refused) { refused_ = refused; }
  // Byte-range locks answered as on a filesystem that keeps none.
  void RefuseLocks(bool on) { refuse_locks_ = on; }
  // Renames that must not replace answered as on a filesystem without them.
  void RefuseNoReplace(bool on) { refuse_no_replace_ = on; }
  const Counts& counts() const { return counts_; }
  // True once the planned fault has struck.
  bool struck() const { return struck_; }

  int WriteAt(int fd, uint64_t offset, const void* buf, size_t n) override;
  int Write(int fd, const void* buf, size_t n) override;
  int Sync(int fd) override;
  int Rename(const std::string& from, const std::string& to) override;
  // Counted and failed as a rename; refused as where the filesystem cannot
  // rename without replacing when RefuseNoReplace is on.
  int RenameNoReplace(const std::string& from, const std::string& to) override;
  int Link(const std::string& from, const std::string& to) override;
  int Remove(const std::string& path) override;
  int CreateUnnamed(const std::string& dir, int* fd) override;
  int LinkUnnamed(int fd, const std::string& path) override;
  int CopyData(int in, int out) override { return CopyByWrites(in, out); }
  LockState LockRange(int fd, uint64_t offset, uint64_t length, bool probe_only) override {
    if (refuse_locks_) return LockState::kUntestable;
    return FileSystem::LockRange(fd, offset, length, probe_only);
  }

 private:
  // Counts one call of `kind` on `path`; true when it is the one to fail.
  bool Strikes(Fault::Kind kind, int* count, const std::string& path,
               const std::string& other = "");
  bool Aimed(const std::string& path) const;
  // The path of `fd` when a fault is aimed at a file, else "" (no look-up needed).
  std::string FaultPath(int fd) const;
  // How many of n bytes for the file `fd` fit before the disk is full.
  size_t Fits(int fd, size_t n) const;
  int Written(int fd, size_t fits, size_t n, int err);
  bool Across(const std::string& from, const std::string& to) const;

  Fault fault_;
  Counts counts_;
  bool struck_ = false;
  bool separate_directories_ = false;
  Unnamed refused_ = Unnamed::kOffered;
  bool refuse_locks_ = false;
  bool refuse_no_replace_ = false;
};

// Runs `work` once without a fault and returns what it did.
Counts CountSteps(FaultyFileSystem& fs, const std::function<void()>& work);
// One fault at every step of `counts`, and a full disk at 0, 1, half and all but
// one of its bytes.
std::vector<Fault> EveryFault(const Counts& counts);

}  // namespace zk::test
