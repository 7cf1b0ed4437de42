// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "testing/faulty_file_system.h"

#include <unistd.h>

#include <algorithm>
#include <set>

#include "platform/dos_error.h"
#include "platform/paths.h"

namespace zk::test {

std::string Fault::Name() const {
  static const char* const kNames[] = {"none",   "write",     "flush",
                                       "rename", "link",      "delete",
                                       "disk full", "unnamed file"};
  return std::string(kNames[kind]) + (kind == kDiskFull ? " after " : " #") +
         std::to_string(n) + (path_part.empty() ? "" : " of " + path_part);
}

void FaultyFileSystem::Plan(const Fault& fault) {
  fault_ = fault;
  counts_ = {};
  struck_ = false;
}

namespace {

// The path an open file was opened by, for aimed faults.
std::string PathOf(int fd) {
  char buf[4096];
  ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buf, sizeof buf);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

}  // namespace

std::string FaultyFileSystem::FaultPath(int fd) const {
  return fault_.path_part.empty() ? "" : PathOf(fd);
}

bool FaultyFileSystem::Aimed(const std::string& path) const {
  return fault_.path_part.empty() || path.find(fault_.path_part) != std::string::npos;
}

bool FaultyFileSystem::Strikes(Fault::Kind kind, int* count, const std::string& path,
                               const std::string& other) {
  if (fault_.kind == kind && !fault_.path_part.empty() && !Aimed(path) &&
      (other.empty() || !Aimed(other)))
    return false;  // not the file aimed at: not counted for it
  ++*count;
  if (fault_.kind != kind || static_cast<uint64_t>(*count) != fault_.n) return false;
  struck_ = true;
  return true;
}

size_t FaultyFileSystem::Fits(int fd, size_t n) const {
  if (fault_.kind != Fault::kDiskFull) return n;
  if (!Aimed(FaultPath(fd))) return n;
  uint64_t room = fault_.n > counts_.bytes ? fault_.n - counts_.bytes : 0;
  return static_cast<size_t>(std::min<uint64_t>(n, room));
}

int FaultyFileSystem::Written(int fd, size_t fits, size_t n, int err) {
  if (fault_.kind != Fault::kDiskFull || Aimed(FaultPath(fd)))
    counts_.bytes += fits;
  if (err == kDosOk && fits < n) {
    struck_ = true;
    return kDosWriteError;
  }
  return err;
}

int FaultyFileSystem::WriteAt(int fd, uint64_t offset, const void* buf, size_t n) {
  if (Strikes(Fault::kWrite, &counts_.writes, FaultPath(fd)))
    return kDosWriteError;
  size_t fits = Fits(fd, n);
  return Written(fd, fits, n, FileSystem::WriteAt(fd, offset, buf, fits));
}

int FaultyFileSystem::Write(int fd, const void* buf, size_t n) {
  if (Strikes(Fault::kWrite, &counts_.writes, FaultPath(fd)))
    return kDosWriteError;
  size_t fits = Fits(fd, n);
  return Written(fd, fits, n, FileSystem::Write(fd, buf, fits));
}

int FaultyFileSystem::Sync(int fd) {
  if (Strikes(Fault::kSync, &counts_.syncs, FaultPath(fd)))
    return kDosWriteError;
  return FileSystem::Sync(fd);
}

bool FaultyFileSystem::Across(const std::string& from, const std::string& to) const {
  return separate_directories_ && DirectoryPart(from) != DirectoryPart(to);
}

int FaultyFileSystem::Rename(const std::string& from, const std::string& to) {
  if (Strikes(Fault::kRename, &counts_.renames, from, to)) return kDosAccessDenied;
  if (Across(from, to)) return kDosNotSameDevice;
  return FileSystem::Rename(from, to);
}

int FaultyFileSystem::RenameNoReplace(const std::string& from, const std::string& to) {
  if (refuse_no_replace_) return kDosInvalidFunction;
  if (Strikes(Fault::kRename, &counts_.renames, from, to)) return kDosAccessDenied;
  if (Across(from, to)) return kDosNotSameDevice;
  return FileSystem::RenameNoReplace(from, to);
}

int FaultyFileSystem::Link(const std::string& from, const std::string& to) {
  if (Strikes(Fault::kLink, &counts_.links, from, to)) return kDosAccessDenied;
  if (Across(from, to)) return kDosNotSameDevice;
  return FileSystem::Link(from, to);
}

int FaultyFileSystem::Remove(const std::string& path) {
  if (Strikes(Fault::kRemove, &counts_.removes, path)) return kDosAccessDenied;
  return FileSystem::Remove(path);
}

int FaultyFileSystem::CreateUnnamed(const std::string& dir, int* fd) {
  if (refused_ == Unnamed::kFiles) return kDosInvalidFunction;
  if (Strikes(Fault::kUnnamed, &counts_.unnamed, dir)) return kDosAccessDenied;
  return FileSystem::CreateUnnamed(dir, fd);
}

int FaultyFileSystem::LinkUnnamed(int fd, const std::string& path) {
  if (refused_ == Unnamed::kLinks) return kDosInvalidFunction;
  if (Strikes(Fault::kLink, &counts_.links, path)) return kDosAccessDenied;
  return FileSystem::LinkUnnamed(fd, path);
}

Counts CountSteps(FaultyFileSystem& fs, const std::function<void()>& work) {
  fs.Plan({});
  work();
  return fs.counts();
}

std::vector<Fault> EveryFault(const Counts& c) {
  std::vector<Fault> faults;
  auto each = [&](Fault::Kind kind, int count) {
    for (int i = 1; i <= count; ++i) faults.push_back({kind, static_cast<uint64_t>(i)});
  };
  each(Fault::kWrite, c.writes);
  each(Fault::kSync, c.syncs);
  each(Fault::kRename, c.renames);
  each(Fault::kLink, c.links);
  each(Fault::kRemove, c.removes);
  each(Fault::kUnnamed, c.unnamed);
  std::set<uint64_t> full = {0};
  if (c.bytes > 0) full.insert({1, c.bytes / 2, c.bytes - 1});
  for (uint64_t bytes : full) faults.push_back({Fault::kDiskFull, bytes});
  return faults;
}

}  // namespace zk::test
