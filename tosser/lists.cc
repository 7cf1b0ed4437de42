// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "tosser/lists.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "core/text.h"
#include "platform/dir.h"
#include "platform/dos_error.h"
#include "platform/file.h"
#include "platform/file_system.h"

namespace zk {
namespace {

// Splits text into lines (CR LF, LF or CR); a Ctrl-Z ends the text.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string current;
  bool pending = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\x1A') break;
    if (c == '\r' || c == '\n') {
      lines.push_back(current);
      current.clear();
      pending = false;
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      continue;
    }
    current += c;
    pending = true;
  }
  if (pending) lines.push_back(current);
  return lines;
}

}  // namespace

int AppendRunLaterLine(const std::string& path, const std::string& line, bool* opened) {
  return AppendToFile(path, line + "\r\n", opened);
}

RunLaterList::~RunLaterList() { Close(); }

int RunLaterList::Close() {
  if (fd_ < 0) return kDosOk;
  const int rc = ::close(fd_);
  fd_ = -1;
  return rc == 0 ? kDosOk : DosErrorFromErrno(errno, true);
}

int RunLaterList::Append(const std::string& path, const std::string& line, bool* opened) {
  if (fd_ >= 0 && (path != path_ || watch_.ChangedNow())) Close();
  if (fd_ < 0) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (opened) *opened = fd_ >= 0;
    if (fd_ < 0) return DosErrorFromErrno(errno, true);
    path_ = path;
    // Kept open only when the watch follows the file that was opened.
    keep_ = FollowOpenFileByName(&watch_, path, fd_);
  } else if (opened) {
    *opened = true;
  }
  const std::string text = line + "\r\n";
  int err = CurrentFileSystem().Write(fd_, text.data(), text.size());
  if (err != kDosOk || !keep_) {
    const int closed = Close();
    if (err == kDosOk) err = closed;
  }
  return err;
}

int UpdateAliasList(const std::string& path, const std::string& magic,
                    const std::string& file_path) {
  std::string existing;
  int error = ReadWholeFile(path, &existing);
  if (error != kDosOk && error != kDosFileNotFound) return error;
  std::string new_line = PadRight(magic, 13) + file_path;
  std::vector<std::string> lines = SplitLines(existing);
  bool replaced = false;
  for (std::string& line : lines) {
    if (line.size() >= magic.size() &&
        SameTextNoCase(line.substr(0, magic.size()), magic)) {
      line = new_line;
      replaced = true;
      break;
    }
  }
  if (!replaced) lines.push_back(new_line);
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return ReplaceFileWhole(path, text);
}

}  // namespace zk
