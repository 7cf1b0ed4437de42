// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

// NetmailAttach: the outbound of file-attach netmail.
//
// Each send is one stored message in NetMailDir (two when the TIC and the queued
// file do not fit one 72-byte subject), from "Zelkor v1.0.g2" to the node's sysop,
// Private, File Attached, Kill/Sent and Local, with Crash or Hold and Direct from
// the node's flags. The netmail tool or mailer sends the attached files and deletes
// the message, or keeps it and sets its Sent attribute (a netmail tool without
// permission to kill sent messages, which copies the files into its own outbound
// first).
//
// A file is still wanted while its name occurs anywhere in the 72-byte subject of
// a "*.MSG" file not marked Sent (exact, case-sensitive bytes). The subjects are
// read once per question, not once per name: no other writer of our messages runs
// while we hold the configuration, so the answers are the same and a clean-up
// pass stays linear in files plus messages.
#pragma once

#include <string>
#include <vector>

#include "core/config.h"
#include "fido/stored_message.h"
#include "send/outbound.h"

namespace zk {

class NetmailAttach : public Outbound {
 public:
  explicit NetmailAttach(const ConfigRecord& config) : config_(config) {}

  // The mailer reads a file-attach subject as paths separated by blanks, at most
  // 71 characters.
  bool CanCarry(const std::string& dir, const std::string& name) const override;
  bool Send(const NodeRecord& node, const std::vector<std::string>& files,
            SendReceipt* receipt) override;
  void TakeBack(const SendReceipt& receipt) override;
  // Not known while the netmail directory cannot be listed (missing, unreadable,
  // unset).
  WantedAnswer StillWanted(const std::string& dir,
                           const std::vector<std::string>& names) override;
  // A message of ours to the node whose subject names the file, Sent or not.
  bool SendExists(const NodeRecord& node, const std::string& file) override;
  // The netmail directory's time is read before the first message of a forward's
  // sends and after the last (without them, before and after each send).
  void BeginSends() override;
  void EndSends() override;

 private:
  const ConfigRecord& config_;
  MessageNumbering numbering_;  // the next number, kept from one send to the next
  bool in_sends_ = false;
  bool checked_ = false;  // the directory's time was read for these sends
};

// The subjects of a send's messages: the files joined by a blank, or one subject
// each when they do not fit one.
std::vector<std::string> AttachSubjects(const std::vector<std::string>& files);

// The 72-byte subjects of every readable "*.MSG" in `netmail_dir` that the mailer
// has not marked Sent. False when the directory cannot be listed (missing,
// unreadable, unset): then nothing may be taken as unreferenced.
bool ReadMessageSubjects(const std::string& netmail_dir, std::vector<std::string>* out);

// Answers "does any subject contain this name" for many names at once.
class SubjectIndex {
 public:
  explicit SubjectIndex(std::vector<std::string> subjects)
      : subjects_(std::move(subjects)) {}
  // Marks which of `names` occur in some subject.
  std::vector<bool> Referenced(const std::vector<std::string>& names) const;

 private:
  std::vector<std::string> subjects_;
};

}  // namespace zk
