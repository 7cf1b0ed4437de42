// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "send/netmail_attach.h"

#include <set>
#include <string_view>
#include <unordered_set>

#include "core/bytes.h"
#include "core/console.h"
#include "core/log.h"
#include "core/text.h"
#include "fido/stored_message.h"
#include "platform/dir.h"
#include "platform/dos_error.h"
#include "platform/file.h"
#include "platform/file_system.h"

namespace zk {
namespace {

constexpr char kSenderName[] = "Zelkor v1.0.g2";
constexpr uint16_t kForwardAttributes =
    kMsgAttrPrivate | kMsgAttrFileAttached | kMsgAttrKillSent | kMsgAttrLocal;  // 0x0191
// A subject holds at most 71 characters before its closing NUL.
constexpr size_t kSubjectMax = kMsgSubjectSize - 1;

uint16_t MessageAttributes(uint16_t node_flags) {
  uint16_t attr = kForwardAttributes;
  if (node_flags & kNodeDirect) attr |= kMsgAttrDirect;
  if (node_flags & kNodeCrash)
    attr |= kMsgAttrCrash;
  else if (node_flags & kNodeHold)
    attr |= kMsgAttrHold;
  return attr;
}

bool WriteForwardMessage(const ConfigRecord& config, const NodeRecord& node,
                         const std::string& subject, MessageNumbering* numbering,
                         std::string* written_path) {
  StoredMessageHeader h;
  const FidoAddress& own = PresentedAddress(config, node.UseAka);
  h.FromName = kSenderName;
  h.ToName = node.NodeSysop;
  h.Subject = subject;
  h.DestZone = node.NodeAddress.zone;
  h.DestNet = node.NodeAddress.net;
  h.DestNode = node.NodeAddress.node;
  h.DestPoint = node.NodeAddress.point;
  h.OrigZone = own.zone;
  h.OrigNet = own.net;
  h.OrigNode = own.node;
  h.OrigPoint = own.point;
  h.Attribute = MessageAttributes(node.NodeFlags);
  if (subject.size() > kSubjectMax)
    LogLine("! Message subject is longer than 71 characters: " + subject);
  return WriteNumberedMessage(h, "", /*kill_file_sent=*/false, kSenderName,
                              config.NetMailDir, numbering, written_path, config.WorkDir);
}

}  // namespace

bool NetmailAttach::CanCarry(const std::string& dir, const std::string& name) const {
  return dir.size() + name.size() <= kSubjectMax && name.find(' ') == std::string::npos;
}

void NetmailAttach::BeginSends() {
  in_sends_ = true;
  checked_ = false;
}

void NetmailAttach::EndSends() {
  if (checked_) numbering_.Note(AddBackslash(config_.NetMailDir));
  in_sends_ = false;
  checked_ = false;
}

bool NetmailAttach::Send(const NodeRecord& node, const std::vector<std::string>& files,
                         SendReceipt* receipt) {
  if (!in_sends_) {
    // A send on its own is a group of one.
    OutboundSends group(*this);
    return Send(node, files, receipt);
  }
  // Another writer's messages since our last: the directory is read again.
  if (!checked_ && !numbering_.Unchanged(AddBackslash(config_.NetMailDir)))
    numbering_.Forget();
  checked_ = true;
  for (const std::string& subject : AttachSubjects(files)) {
    std::string path;
    if (!WriteForwardMessage(config_, node, subject, &numbering_, &path)) {
      // Without its message the downlink would never get the file, and the
      // clean-up would take its TIC away: the send has failed.
      ConsoleLine("Error creating NetMail Message");
      LogLine("! Error creating message");
      return false;
    }
    receipt->items.push_back(path);
  }
  return true;
}

void NetmailAttach::TakeBack(const SendReceipt& receipt) {
  for (const std::string& path : receipt.items) DeleteFile(path);
}

WantedAnswer NetmailAttach::StillWanted(const std::string& /*dir*/,
                                        const std::vector<std::string>& names) {
  WantedAnswer answer;
  std::vector<std::string> subjects;
  if (!ReadMessageSubjects(config_.NetMailDir, &subjects)) {
    answer.screen_line = "Unable to read the NetMail directory, nothing deleted";
    answer.log_line =
        "! Unable to read the NetMail directory " + config_.NetMailDir + ": nothing deleted";
    return answer;
  }
  answer.known = true;
  answer.wanted = SubjectIndex(std::move(subjects)).Referenced(names);
  return answer;
}

bool NetmailAttach::SendExists(const NodeRecord& node, const std::string& file) {
  if (config_.NetMailDir.empty()) return false;
  std::vector<std::string> messages;
  if (ListFileNames(config_.NetMailDir, "*.MSG", &messages) != kDosOk) return false;
  for (const std::string& name : messages) {
    std::string bytes;
    StoredMessage msg;
    if (ReadWholeFile(config_.NetMailDir + name, &bytes) != kDosOk ||
        !ParseStoredMessage(bytes, &msg))
      continue;
    if (msg.header.FromName == kSenderName && msg.dest == node.NodeAddress &&
        (msg.header.Attribute & kMsgAttrFileAttached) &&
        msg.header.Subject.find(file) != std::string::npos)
      return true;
  }
  return false;
}

std::vector<std::string> AttachSubjects(const std::vector<std::string>& files) {
  if (files.size() != 2) return files;
  // Both paths with a blank between them must fit the 71 characters of a subject.
  if (files[0].size() + files[1].size() + 1 > kSubjectMax) return files;
  return {files[0] + " " + files[1]};
}

bool ReadMessageSubjects(const std::string& netmail_dir,
                         std::vector<std::string>* out) {
  std::vector<std::string>& subjects = *out;
  subjects.clear();
  // An unset directory would mean the current one.
  if (netmail_dir.empty()) return false;
  // Names only: each message is opened anyway, so nothing is gained by looking
  // at thousands of them one by one first.
  std::vector<std::string> messages;
  int listed = ListFileNames(netmail_dir, "*.MSG", &messages);
  if (listed == kDosNoMoreFiles) return true;
  if (listed != kDosOk) return false;
  subjects.reserve(messages.size());
  for (const std::string& name : messages) {
    File file;
    if (file.Open(netmail_dir + name, ShareMode::kReadOnly) != kDosOk) continue;
    uint8_t header[kStoredMessageHeaderSize];
    size_t got = 0;
    // A message whose subject cannot be read whole counts as naming nothing.
    if (file.ReadAt(0, header, sizeof header, &got) != kDosOk ||
        got < kMsgSubjectOffset + kMsgSubjectSize)
      continue;
    // Once the mailer has set Sent it has sent the files or copied them away (a
    // netmail tool that keeps its messages copies them into its own outbound).
    if (got >= kMsgAttributeOffset + 2 &&
        (DecodeFixed16(header + kMsgAttributeOffset) & kMsgAttrSent))
      continue;
    subjects.emplace_back(reinterpret_cast<const char*>(header + kMsgSubjectOffset),
                          kMsgSubjectSize);
  }
  return true;
}

std::vector<bool> SubjectIndex::Referenced(const std::vector<std::string>& names) const {
  // Every substring of every subject whose length is that of some candidate name
  // is looked up once: subjects x 72 x (distinct name lengths) lookups in all.
  std::unordered_set<std::string_view> wanted(names.begin(), names.end());
  std::set<size_t> lengths;
  for (const std::string& n : names)
    if (!n.empty()) lengths.insert(n.size());
  std::unordered_set<std::string_view> found;
  for (const std::string& subject : subjects_) {
    std::string_view s = subject;
    for (size_t len : lengths) {
      if (len > s.size()) break;
      for (size_t at = 0; at + len <= s.size(); ++at) {
        std::string_view piece = s.substr(at, len);
        if (wanted.count(piece)) found.insert(*wanted.find(piece));
      }
    }
  }
  std::vector<bool> result;
  result.reserve(names.size());
  for (const std::string& n : names) result.push_back(!n.empty() && found.count(n) != 0);
  return result;
}

}  // namespace zk
