// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "fido/tic_lines.h"

#include <algorithm>

#include "platform/dos_error.h"

namespace zk {
namespace {

constexpr size_t kReadBlockSize = 16 * 1024;
constexpr char kCtrlZ = 0x1A;

}  // namespace

TicLineReader::TicLineReader(File* file) : file_(file) {}

TicLineReader::TicLineReader(std::string_view bytes) : data_(bytes) {}

bool TicLineReader::Fill() {
  if (!file_ || error_) return false;
  buffer_.resize(kReadBlockSize);
  size_t got = 0;
  if (int err = file_->Read(buffer_.data(), buffer_.size(), &got)) {
    error_ = err;
    return false;
  }
  data_ = std::string_view(buffer_.data(), got);
  pos_ = 0;
  return got > 0;
}

bool TicLineReader::Next(std::string* line) {
  line->clear();
  if (ended_) return false;
  bool started = false;
  for (;;) {
    if (pos_ >= data_.size() && !Fill()) {
      ended_ = true;
      return started;
    }
    if (skip_lf_) {
      skip_lf_ = false;
      if (data_[pos_] == '\n') {
        ++pos_;
        continue;
      }
    }
    // The run of the line's characters up to its end (or the end of the block),
    // taken at once; a line is kept to its first kTicLineMax characters.
    size_t end = pos_;
    while (end < data_.size() && data_[end] != '\r' && data_[end] != '\n' &&
           data_[end] != kCtrlZ)
      ++end;
    if (end > pos_) {
      started = true;
      const size_t room = line->size() < kTicLineMax ? kTicLineMax - line->size() : 0;
      line->append(data_.data() + pos_, std::min(room, end - pos_));
      pos_ = end;
    }
    if (pos_ >= data_.size()) continue;  // the line goes on in the next block
    const char c = data_[pos_++];
    if (c == kCtrlZ) {
      ended_ = true;
      return started;
    }
    if (c == '\r') skip_lf_ = true;
    return true;
  }
}

}  // namespace zk
