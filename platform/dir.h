// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

// Directory search and file-name resolution without regard to letter case.
//
// DOS matched file names without regard to case; mailers on Linux write
// "file.tic" and "FILE.ZIP". Searches here match DOS patterns ("*.TIC", "*.*",
// "ZK??????.TIC") case-insensitively, and ResolveName finds the file of a name in
// any letter case when the exact name does not exist.
//
// Names that come from outside (TIC files, messages, lists) must pass
// IsPlainFileName before they are joined to a directory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_kind.h"

namespace zk {

struct DirEntry {
  std::string name;  // as stored on disk
  uint64_t size = 0;  // FindFiles only
  FileKind kind = FileKind::kRegular;
};

// True when `name` matches the DOS wildcard pattern (`*`, `?`), ignoring ASCII
// case. "*.*" matches every name, with or without an extension.
bool WildcardMatch(std::string_view pattern, std::string_view name);

// Lists the ordinary files of `dir` (a directory path, with or without the
// closing "/"; empty means the current directory) that match `pattern`, sorted by
// name so that runs are repeatable. Returns 0 when at least one file matched,
// 18 (no more files) when none did, or the DOS code of the failure (3 when the
// directory does not exist).
int FindFiles(const std::string& dir, std::string_view pattern,
              std::vector<DirEntry>* out);

// Like FindFiles, but every matching entry is listed, looked at without following
// links: regular files and also symbolic links, FIFOs, devices, sockets and
// directories, each with its kind (as the directory says it, without a look at
// each entry; no size). For directories whose files come from outside, where
// anything but a regular file is bad input to be reported; the kind may have
// changed by the time an entry is opened, so the opener checks it again.
int FindEntries(const std::string& dir, std::string_view pattern,
                std::vector<DirEntry>* out);

// Like FindFiles, for callers that need the names only: entries whose directory
// record says they are regular files are not looked at one by one, so a directory
// of thousands of files is listed at the cost of reading it.
int ListFileNames(const std::string& dir, std::string_view pattern,
                  std::vector<std::string>* out);

// The path of an existing file: `dir` + `name` when that exists, otherwise the
// entry of `dir` whose name equals `name` without regard to case, otherwise
// `dir` + `name` unchanged (so that the caller's open reports "not found").
std::string ResolveName(const std::string& dir, const std::string& name);
// Same, and *kind receives what the path found is, looked at without following a
// link (kMissing when there is none).
std::string ResolveName(const std::string& dir, const std::string& name, FileKind* kind);

// Same, for a full path: the last component is resolved in its directory.
std::string ResolvePath(const std::string& path);

// A bare file name that may be joined to a directory and passed on to other
// systems: not empty, no "/", no NUL, not "." or "..", and none of the DOS path
// characters "\" and ":".
bool IsPlainFileName(std::string_view name);

bool IsDirectory(const std::string& path);
// An ordinary file (a symbolic link to one counts): not a directory, FIFO or device.
bool IsRegularFile(const std::string& path);
bool PathExists(const std::string& path);
// Creates a directory and its parents; true when it exists afterwards.
bool MakeDirectories(const std::string& path);

}  // namespace zk
