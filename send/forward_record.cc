// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "send/forward_record.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

#include "fido/crc32.h"
#include "platform/dos_error.h"
#include "platform/file.h"
#include "platform/file_system.h"

namespace zk {
namespace {

constexpr char kMagicLine[] = "ZKFWD 1";
constexpr char kSentWord[] = "sent ";
constexpr char kSendingWord[] = "sending ";
constexpr char kDoneLine[] = "done";

std::string HeaderOf(const std::string& dir, const TicRecord& tic) {
  return std::string(kMagicLine) + "\n" + "tic " + dir + tic.TicName + "\n" + "area " +
         tic.Area + "\n" + "file " + tic.File + "\n" + "crc " + tic.Crc + "\n";
}

}  // namespace

std::string ForwardRecordPath(const std::string& work_dir, const std::string& dir,
                              const std::string& tic_name) {
  if (work_dir.empty()) return std::string();
  // TIC names may be long: the record is named by a checksum of the TIC's path.
  return work_dir + "ZKFWD" + HexText(Crc32Of(dir + tic_name), 8) + ".DAT";
}

void RemoveForwardRecord(const std::string& work_dir, const std::string& dir,
                         const std::string& tic_name) {
  std::string path = ForwardRecordPath(work_dir, dir, tic_name);
  if (!path.empty()) DeleteFile(path);
}

ForwardRecord ForwardRecord::Load(const std::string& work_dir, const std::string& dir,
                                  const TicRecord& tic) {
  ForwardRecord r;
  r.path_ = ForwardRecordPath(work_dir, dir, tic.TicName);
  r.header_ = HeaderOf(dir, tic);
  std::string text;
  if (r.path_.empty()) return r;
  const int read = ReadWholeFile(r.path_, &text);
  r.found_ = read != kDosFileNotFound;
  if (read != kDosOk) return r;
  if (text.compare(0, r.header_.size(), r.header_) != 0) return r;  // another TIC's
  r.started_ = true;
  r.size_ = static_cast<int64_t>(text.size());
  r.clean_end_ = text.back() == '\n';
  // Only whole lines count: a line cut short (a full disk) was never noted.
  std::string body = text.substr(r.header_.size());
  body.resize(body.rfind('\n') == std::string::npos ? 0 : body.rfind('\n') + 1);
  std::istringstream lines(body);
  for (std::string line; std::getline(lines, line);) {
    if (line.compare(0, sizeof kSentWord - 1, kSentWord) == 0)
      r.sent_.push_back(line.substr(sizeof kSentWord - 1));
    else if (line.compare(0, sizeof kSendingWord - 1, kSendingWord) == 0)
      r.sending_.push_back(line.substr(sizeof kSendingWord - 1));
    else if (line == kDoneLine)
      r.complete_ = true;
  }
  return r;
}

bool ForwardRecord::Sent(const FidoAddress& downlink) const {
  return std::find(sent_.begin(), sent_.end(), AddressText(downlink)) != sent_.end();
}

bool ForwardRecord::CutShort(const FidoAddress& downlink) const {
  const std::string a = AddressText(downlink);
  return std::find(sent_.begin(), sent_.end(), a) == sent_.end() &&
         std::find(sending_.begin(), sending_.end(), a) != sending_.end();
}

bool ForwardRecord::MarkSending(const FidoAddress& downlink) {
  std::string address = AddressText(downlink);
  before_sending_ = -1;
  if (started_) {
    if (size_ < 0) {
      struct stat st;
      if (::stat(path_.c_str(), &st) != 0) return false;
      size_ = st.st_size;
    }
    before_sending_ = size_;
  }
  if (!Append(kSendingWord + address)) return false;
  sending_.push_back(address);
  return true;
}

void ForwardRecord::WithdrawSending() {
  if (sending_.empty()) return;
  sending_.pop_back();
  if (path_.empty()) return;
  if (before_sending_ < 0) {
    out_.Close();
    DeleteFile(path_);
    started_ = false;
    clean_end_ = true;
    return;
  }
  if (::truncate(path_.c_str(), before_sending_) == 0) {
    clean_end_ = true;
    size_ = before_sending_;
  } else {
    size_ = -1;
  }
}

bool ForwardRecord::Append(const std::string& line) {
  if (path_.empty()) return true;
  // After a line cut short the next one starts on a line of its own.
  std::string text = (clean_end_ ? "" : "\n") + line + "\n";
  if (!started_) {
    // The header is put in place whole with the first line, replacing another TIC's
    // record. It is not flushed to the disk: the messages it stands for are not
    // either, so a power cut that loses it loses them too, and a killed run finds
    // it whole.
    ReplacementFile out(path_);
    std::string first = header_ + line + "\n";
    if (out.Create() != kDosOk || out.file().Write(first.data(), first.size()) != kDosOk ||
        out.Commit(/*durable=*/false) != kDosOk)
      return false;
    started_ = true;
    clean_end_ = true;
    size_ = static_cast<int64_t>(first.size());
    return true;
  }
  bool ok = (out_.IsOpen() || out_.OpenAppend(path_) == kDosOk) &&
            out_.Write(text.data(), text.size()) == kDosOk;
  clean_end_ = ok;
  size_ = ok && size_ >= 0 ? size_ + static_cast<int64_t>(text.size()) : -1;
  return ok;
}

bool ForwardRecord::MarkSent(const FidoAddress& downlink) {
  std::string address = AddressText(downlink);
  if (!Append(kSentWord + address)) return false;
  sent_.push_back(address);
  return true;
}

bool ForwardRecord::MarkComplete() {
  if (!Append(kDoneLine)) return false;
  complete_ = true;
  return true;
}

}  // namespace zk
