// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

// The run-later list and the alias list that the inbound pipeline keeps for
// programs that run after a toss.
//
// Run-later list: one line per tossed file, the file's full path in its file area.
// Alias list: one line per magic name, the name filled with blanks to 13
// characters followed by the file's full path; a new file with the same magic
// name replaces the line. Both are CR LF text files; the alias list is rewritten
// through a temporary file so that a crash never leaves it half-written.
#pragma once

#include <string>

#include "platform/change_watch.h"

namespace zk {

// Appends `line` + CR LF to `path`, creating the file. Returns a DOS code;
// `opened` (if given) tells a list that could not be opened from one whose write or
// close failed.
int AppendRunLaterLine(const std::string& path, const std::string& line,
                       bool* opened = nullptr);

// The run-later list as a run keeps it: open for appending from its first line on,
// one write per line (AppendRunLaterLine's answers). Before each line the kernel's
// change events tell whether another program renamed, removed or replaced the list
// since (platform/change_watch.h); the name is then opened afresh, so every line
// lands in the file that has the list's name, as when each line opened it. Where
// the list cannot be followed so, each line opens and closes it.
class RunLaterList {
 public:
  RunLaterList() = default;
  ~RunLaterList();
  RunLaterList(const RunLaterList&) = delete;
  RunLaterList& operator=(const RunLaterList&) = delete;

  int Append(const std::string& path, const std::string& line, bool* opened = nullptr);

 private:
  int Close();

  std::string path_;
  int fd_ = -1;
  bool keep_ = false;  // the watch follows the file that is open
  FileWatch watch_;
};

// Replaces the line of `magic` (its first magic-length characters compared
// without regard to case) or adds one. Returns a DOS code.
int UpdateAliasList(const std::string& path, const std::string& magic,
                    const std::string& file_path);

}  // namespace zk
