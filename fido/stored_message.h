// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

// Stored netmail messages: one FTS-0001 "*.MSG" file per message in the netmail
// directory, where the mailer and the netmail tools pick them up.
//
// A message is the 190-byte StoredMessageHeader, then the kludge lines (0x01, the
// text, CR), the text proper (lines ending in CR) and one NUL. Several programs
// write into one netmail directory at once (BBS nodes, the mailer, the netmail
// tools), so the writer takes its number one past the highest "*.MSG" found and
// names the file exclusively: when another writer took that number in the
// meantime it takes the next free one; no message is ever overwritten. New files
// are named "12.msg" with a lower-case extension, which Linux netmail tools
// require. A message is built in memory and written whole into a file that has no
// name yet (or, where the filesystem has no such files, a hidden temporary), which
// then takes its number: the mailer never sees an empty or half message, and a
// writer killed while its file has no name leaves nothing behind.
//
// The reader accepts what other software writes: the zone/point header layout,
// the layout whose bytes 176-183 hold two DOS date stamps (zones and points then
// come from the INTL, FMPT and TOPT kludges), and text without a closing NUL.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/address.h"

namespace zk {

// Header layout: offsets and sizes.
inline constexpr size_t kStoredMessageHeaderSize = 190;
inline constexpr size_t kMsgFromNameOffset = 0, kMsgFromNameSize = 36;
inline constexpr size_t kMsgToNameOffset = 36, kMsgToNameSize = 36;
inline constexpr size_t kMsgSubjectOffset = 72, kMsgSubjectSize = 72;
inline constexpr size_t kMsgDateOffset = 144, kMsgDateSize = 20;
inline constexpr size_t kMsgTimesReadOffset = 164;
inline constexpr size_t kMsgDestNodeOffset = 166;
inline constexpr size_t kMsgOrigNodeOffset = 168;
inline constexpr size_t kMsgCostOffset = 170;
inline constexpr size_t kMsgOrigNetOffset = 172;
inline constexpr size_t kMsgDestNetOffset = 174;
inline constexpr size_t kMsgDestZoneOffset = 176;
inline constexpr size_t kMsgOrigZoneOffset = 178;
inline constexpr size_t kMsgDestPointOffset = 180;
inline constexpr size_t kMsgOrigPointOffset = 182;
inline constexpr size_t kMsgReplyToOffset = 184;
inline constexpr size_t kMsgAttributeOffset = 186;
inline constexpr size_t kMsgNextReplyOffset = 188;
static_assert(kMsgNextReplyOffset + 2 == kStoredMessageHeaderSize);

// Attribute bits the system sets, and Sent, which the mailer sets.
inline constexpr uint16_t kMsgAttrPrivate = 0x0001;
inline constexpr uint16_t kMsgAttrCrash = 0x0002;
inline constexpr uint16_t kMsgAttrSent = 0x0008;  // set by the mailer: sent or copied away
inline constexpr uint16_t kMsgAttrFileAttached = 0x0010;
inline constexpr uint16_t kMsgAttrKillSent = 0x0080;
inline constexpr uint16_t kMsgAttrLocal = 0x0100;
inline constexpr uint16_t kMsgAttrHold = 0x0200;
inline constexpr uint16_t kMsgAttrDirect = 0x0400;  // the system's "direct" (DIR flag)

// The largest message text the writer takes (up to its first NUL).
inline constexpr size_t kMaxMessageText = 65520;

struct StoredMessageHeader {
  std::string FromName;  // at most 35 characters, then NULs
  std::string ToName;    // at most 35
  std::string Subject;   // at most 71
  std::string DateTime;  // 19 characters, set by the writer
  uint16_t TimesRead = 0;
  uint16_t DestNode = 0, OrigNode = 0;
  uint16_t Cost = 0;
  uint16_t OrigNet = 0, DestNet = 0;
  uint16_t DestZone = 0, OrigZone = 0;
  uint16_t DestPoint = 0, OrigPoint = 0;
  uint16_t ReplyTo = 0;
  uint16_t Attribute = 0;
  uint16_t NextReply = 0;
};

void EncodeStoredMessageHeader(const StoredMessageHeader& h,
                               uint8_t* out /* kStoredMessageHeaderSize */);
StoredMessageHeader DecodeStoredMessageHeader(
    const uint8_t* in /* kStoredMessageHeaderSize */);

// The number that the next message in `dir` would get: one past the highest
// "*.MSG" (any letter case) whose name before the extension is a decimal number,
// and never below kFirstMessageNumber. 0 when the highest number leaves no room
// above it. Names that are not numbers, or numbers beyond kMaxMessageNumber, are
// ignored.
//
// Number 1 is never written: "*.msg" netmail tools keep their highwater mark in
// 1.msg and never send it (crashmail skips it even without a mark), so a
// file-attach written as 1.msg into an empty directory would never leave.
inline constexpr uint32_t kFirstMessageNumber = 2;
inline constexpr uint32_t kMaxMessageNumber = 0x7FFFFFFF;
uint32_t NextMessageNumber(const std::string& dir);

// Writes one message into `netmail_dir` ("/" is added when missing): the date
// text, the kludge lines TOPT, FMPT, INTL, MSGID, PID and FLAGS as they apply,
// `text` up to its first NUL (at most kMaxMessageText bytes; empty for none) and
// a closing NUL. True when the message was written whole; `written_path`, when
// given, receives its path. `temporary_dir`, when given, is where the message is
// first written where the netmail directory takes no unnamed files, before it is
// linked to its number (a small directory spares the netmail directory two of its
// three changes); on another filesystem the temporary goes into the netmail
// directory itself.
bool WriteStoredMessage(const StoredMessageHeader& header, std::string_view text,
                        bool kill_file_sent, std::string_view program_id,
                        const std::string& netmail_dir,
                        std::string* written_path = nullptr,
                        const std::string& temporary_dir = std::string());

// The next free number of a netmail directory as a writer keeps it between its
// messages, and the directory's modification time when it last looked: while the
// time stands, no other writer has added or removed a message since, and the next
// number is known without reading the directory again (a forwarding run writes
// thousands of messages into directories of thousands). The time is read before a
// message or a group of them (has another writer been here?) and after the last is
// named (what our change made it): the one after cannot stand in for the one
// before the next, since a change by another writer between them would go unseen.
// On a filesystem with coarse time stamps, or inside a group, a message another
// writer adds goes unseen: our next number may then stay below theirs, and the
// exclusive naming still keeps every message whole.
struct MessageNumbering {
  uint32_t next = 0;  // 0: not known, the directory is read
  struct timespec mtime = {};
  // True when the number is known and the directory's time is still the one noted.
  bool Unchanged(const std::string& dir) const;
  void Forget() { next = 0; }
  // Notes the directory's time once our messages are named.
  void Note(const std::string& dir);
};

// WriteStoredMessage with the next number as `numbering` keeps it (read from the
// directory when not known, and then checked against names another tool holds in
// another letter case); a taken number is stepped over. `numbering` then holds the
// number after the message's; the caller checks and notes the directory's time.
bool WriteNumberedMessage(const StoredMessageHeader& header, std::string_view text,
                          bool kill_file_sent, std::string_view program_id,
                          const std::string& netmail_dir, MessageNumbering* numbering,
                          std::string* written_path = nullptr,
                          const std::string& temporary_dir = std::string());

// The kludge lines (without 0x01 and CR) that WriteStoredMessage puts in front of
// the text; `serial` is the MSGID's eight-character serial.
std::vector<std::string> MessageKludges(const StoredMessageHeader& header,
                                        bool kill_file_sent, std::string_view program_id,
                                        std::string_view serial);

// A message as another program reads it.
struct StoredMessage {
  StoredMessageHeader header;
  FidoAddress orig, dest;            // with zones and points from either layout
  std::vector<std::string> kludges;  // lines that began with 0x01, without it
  std::string text;                  // the other lines, each ended in CR
};

// Parses the bytes of a whole message file. False when they are shorter than a
// header; the body ends at the first NUL or at the end of the bytes.
bool ParseStoredMessage(std::string_view bytes, StoredMessage* msg);

}  // namespace zk
