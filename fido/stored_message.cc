// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "fido/stored_message.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "core/bytes.h"
#include "core/text.h"
#include "fido/fido_time.h"
#include "platform/clock.h"
#include "platform/dir.h"
#include "platform/dos_error.h"
#include "platform/file.h"
#include "platform/file_system.h"

namespace zk {
namespace {

constexpr char kKludgeMark = 0x01;
constexpr size_t kMsgExtensionLength = 4;  // ".MSG"
// How many taken numbers the writer steps over before it gives up.
constexpr int kMaxCreateAttempts = 10000;
// How many taken temporary names it draws again before it gives up.
constexpr int kMaxTemporaryAttempts = 100;

std::string ZoneNetNode(uint16_t zone, uint16_t net, uint16_t node) {
  return std::to_string(zone) + ":" + std::to_string(net) + "/" + std::to_string(node);
}

// A message number: the whole text is decimal digits, at most kMaxMessageNumber.
std::optional<uint32_t> MessageNumberOf(std::string_view stem) {
  if (stem.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : stem) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > kMaxMessageNumber) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

std::string MsgIdSerial() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string serial;
  for (int i = 0; i < 8; ++i) serial += kHex[RandomBetween(0, 15)];
  return serial;
}

// True when the directory holds another file of number `n` in another letter
// case ("13.MSG" beside our "13.msg"), written by a tool that raced us.
bool NumberTakenInOtherCase(const std::string& dir, uint32_t n) {
  std::vector<std::string> found;
  ListFileNames(dir, std::to_string(n) + ".MSG", &found);
  return found.size() > 1;
}

// The netmail directory as this process's last WriteStoredMessage left it.
struct NumberHint {
  std::string dir;
  MessageNumbering numbering;
};

NumberHint& LastNumberHint() {
  static NumberHint hint;
  return hint;
}

bool DirectoryTime(const std::string& dir, struct timespec* mtime) {
  struct stat st;
  if (stat(dir.c_str(), &st) != 0) return false;
  *mtime = st.st_mtim;
  return true;
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Creates `path` exclusively and writes the message into it; a failed write takes
// the file back. Returns a DOS code (kDosFileExists when the name is taken).
int CreateWithMessage(const std::string& path, const std::string& bytes) {
  File file;
  if (int err = file.Create(path, ShareMode::kExclusive, /*exclusive=*/true)) return err;
  int err = file.Write(bytes.data(), bytes.size());
  if (int close_err = file.Close(); err == kDosOk) err = close_err;
  if (err != kDosOk) DeleteFile(path);
  return err;
}

// Writes the message bytes to a hidden temporary name in `dir` (no "*.msg" reader
// picks it up). False, with nothing left behind and `temporary` empty, when it
// cannot be written whole.
bool WriteTemporaryMessage(const std::string& dir, const std::string& bytes,
                           std::string* temporary) {
  for (int attempt = 0; attempt < kMaxTemporaryAttempts; ++attempt) {
    std::string name = dir + ".zk-msg-" + std::to_string(getpid()) + "-" +
                       std::to_string(RandomBetween(0, 999999)) + ".tmp";
    int err = CreateWithMessage(name, bytes);
    if (err == kDosFileExists) continue;
    if (err == kDosOk) {
      *temporary = name;
      return true;
    }
    break;
  }
  temporary->clear();
  return false;
}

// The ways a message is written before it takes its number, in the order they are
// tried: a file without a name in the netmail directory, which nothing of a failed
// or killed write can outlast; a hidden temporary in the temporary directory (a
// small one spares the netmail directory a change) or beside the messages, linked
// to its number; and last an exclusive create under the number, for directories
// without hard links.
enum class Staging { kUnnamed, kTemporaryDir, kBeside, kInPlace };

// One message written one way, until it has its number; whatever of it has no
// number yet goes with it.
class StagedMessage {
 public:
  StagedMessage(Staging way, const std::string& bytes) : way_(way), bytes_(bytes) {}
  ~StagedMessage() {
    unnamed_.Close();
    if (!temporary_.empty()) CurrentFileSystem().Remove(temporary_);
  }
  StagedMessage(const StagedMessage&) = delete;
  StagedMessage& operator=(const StagedMessage&) = delete;

  // Writes the message where this way keeps it. kDosInvalidFunction when the way
  // is not open here (the next one is tried); another code ends the message.
  int Write(const std::string& dir, const std::string& temporary_dir) {
    switch (way_) {
      case Staging::kUnnamed: {
        if (unnamed_.CreateUnnamed(dir) != kDosOk) return kDosInvalidFunction;
        int err = unnamed_.Write(bytes_.data(), bytes_.size());
        if (err != kDosOk) unnamed_.Close();
        return err;
      }
      case Staging::kTemporaryDir:
        if (temporary_dir.empty() ||
            !WriteTemporaryMessage(AddBackslash(temporary_dir), bytes_, &temporary_))
          return kDosInvalidFunction;
        return kDosOk;
      case Staging::kBeside:
        return WriteTemporaryMessage(dir, bytes_, &temporary_) ? kDosOk : kDosWriteError;
      case Staging::kInPlace:
        return kDosOk;
    }
    return kDosInvalidFunction;
  }

  // Puts the message under `path`: kDosFileExists when the number is taken.
  int Place(const std::string& path) {
    switch (way_) {
      case Staging::kUnnamed:
        return unnamed_.LinkUnnamed(path);
      case Staging::kTemporaryDir:
      case Staging::kBeside:
        return CurrentFileSystem().Link(temporary_, path);
      case Staging::kInPlace:
        return CreateWithMessage(path, bytes_);
    }
    return kDosInvalidFunction;
  }

  // The message has its number at `path`: what stood for it goes. An unnamed file
  // is closed only now, under its name; a failed close takes the name back.
  int Finish(const std::string& path) {
    if (way_ != Staging::kUnnamed) return kDosOk;
    int err = unnamed_.Close();
    if (err != kDosOk) CurrentFileSystem().Remove(path);
    return err;
  }

 private:
  Staging way_;
  const std::string& bytes_;
  File unnamed_;
  std::string temporary_;
};

// Gives the staged message the first free number from *number on, stepping over
// taken ones (with `check_case`, also those another tool holds in another letter
// case). kDosOk with *number and *path the message's; kDosFileExists when no free
// number was found within the attempts left; any other code is the failure met on
// *number, which stays the number to try next.
int TakeFreeNumber(StagedMessage& staged, const std::string& dir, bool check_case,
                   int* attempts, uint32_t* number, std::string* path) {
  for (; *attempts < kMaxCreateAttempts; ++*attempts, ++*number) {
    if (*number == 0 || *number > kMaxMessageNumber) break;
    *path = dir + std::to_string(*number) + ".msg";
    int err = staged.Place(*path);
    if (err == kDosFileExists) continue;
    if (err != kDosOk) return err;
    if (check_case && NumberTakenInOtherCase(dir, *number)) {
      CurrentFileSystem().Remove(*path);
      continue;
    }
    return kDosOk;
  }
  return kDosFileExists;
}

// Strict "zone:net/node" of an INTL kludge (a 5D "@domain" after it dropped).
std::optional<FidoAddress> ParseZoneNetNode(std::string_view text) {
  text = WithoutDomain(text);
  FidoAddress a;
  uint16_t* parts[3] = {&a.zone, &a.net, &a.node};
  const char separators[3] = {':', '/', '\0'};
  for (int i = 0; i < 3; ++i) {
    size_t end = separators[i] ? text.find(separators[i]) : text.size();
    if (end == std::string_view::npos || end == 0 || end > 5) return std::nullopt;
    uint32_t v = 0;
    for (char c : text.substr(0, end)) {
      if (c < '0' || c > '9') return std::nullopt;
      v = v * 10 + static_cast<uint32_t>(c - '0');
    }
    if (v > 0xFFFF) return std::nullopt;
    *parts[i] = static_cast<uint16_t>(v);
    text = text.substr(std::min(end + 1, text.size()));
  }
  return a;
}

std::optional<uint16_t> KludgeNumber(std::string_view text) {
  std::string trimmed = TrimBlanks(text);
  if (trimmed.empty() || trimmed.size() > 5) return std::nullopt;
  uint32_t v = 0;
  for (char c : trimmed) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<uint32_t>(c - '0');
  }
  if (v > 0xFFFF) return std::nullopt;
  return static_cast<uint16_t>(v);
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// Zones and points of both header layouts: the INTL kludge names the zones;
// FMPT and TOPT name the points. Header zones that disagree with INTL mean the
// bytes 176-183 hold date stamps, so the header's points are not used either.
void ResolveAddresses(StoredMessage* msg) {
  const StoredMessageHeader& h = msg->header;
  msg->orig = {h.OrigZone, h.OrigNet, h.OrigNode, h.OrigPoint};
  msg->dest = {h.DestZone, h.DestNet, h.DestNode, h.DestPoint};
  std::optional<uint16_t> topt, fmpt;
  for (const std::string& k : msg->kludges) {
    if (StartsWith(k, "INTL ")) {
      std::string_view rest = std::string_view(k).substr(5);
      size_t blank = rest.find(' ');
      if (blank == std::string_view::npos) continue;
      auto dest = ParseZoneNetNode(rest.substr(0, blank));
      auto orig = ParseZoneNetNode(TrimBlanks(rest.substr(blank + 1)));
      if (!dest || !orig) continue;
      if (dest->zone != h.DestZone || orig->zone != h.OrigZone) {
        msg->orig.point = msg->dest.point = 0;
      }
      msg->dest.zone = dest->zone;
      msg->orig.zone = orig->zone;
    } else if (StartsWith(k, "TOPT ")) {
      topt = KludgeNumber(std::string_view(k).substr(5));
    } else if (StartsWith(k, "FMPT ")) {
      fmpt = KludgeNumber(std::string_view(k).substr(5));
    }
  }
  if (topt) msg->dest.point = *topt;
  if (fmpt) msg->orig.point = *fmpt;
}

}  // namespace

void EncodeStoredMessageHeader(const StoredMessageHeader& h, uint8_t* out) {
  EncodeFixedText(out + kMsgFromNameOffset, kMsgFromNameSize, h.FromName);
  EncodeFixedText(out + kMsgToNameOffset, kMsgToNameSize, h.ToName);
  EncodeFixedText(out + kMsgSubjectOffset, kMsgSubjectSize, h.Subject);
  EncodeFixedText(out + kMsgDateOffset, kMsgDateSize, h.DateTime);
  EncodeFixed16(out + kMsgTimesReadOffset, h.TimesRead);
  EncodeFixed16(out + kMsgDestNodeOffset, h.DestNode);
  EncodeFixed16(out + kMsgOrigNodeOffset, h.OrigNode);
  EncodeFixed16(out + kMsgCostOffset, h.Cost);
  EncodeFixed16(out + kMsgOrigNetOffset, h.OrigNet);
  EncodeFixed16(out + kMsgDestNetOffset, h.DestNet);
  EncodeFixed16(out + kMsgDestZoneOffset, h.DestZone);
  EncodeFixed16(out + kMsgOrigZoneOffset, h.OrigZone);
  EncodeFixed16(out + kMsgDestPointOffset, h.DestPoint);
  EncodeFixed16(out + kMsgOrigPointOffset, h.OrigPoint);
  EncodeFixed16(out + kMsgReplyToOffset, h.ReplyTo);
  EncodeFixed16(out + kMsgAttributeOffset, h.Attribute);
  EncodeFixed16(out + kMsgNextReplyOffset, h.NextReply);
}

StoredMessageHeader DecodeStoredMessageHeader(const uint8_t* in) {
  StoredMessageHeader h;
  h.FromName = DecodeFixedText(in + kMsgFromNameOffset, kMsgFromNameSize);
  h.ToName = DecodeFixedText(in + kMsgToNameOffset, kMsgToNameSize);
  h.Subject = DecodeFixedText(in + kMsgSubjectOffset, kMsgSubjectSize);
  h.DateTime = DecodeFixedText(in + kMsgDateOffset, kMsgDateSize);
  h.TimesRead = DecodeFixed16(in + kMsgTimesReadOffset);
  h.DestNode = DecodeFixed16(in + kMsgDestNodeOffset);
  h.OrigNode = DecodeFixed16(in + kMsgOrigNodeOffset);
  h.Cost = DecodeFixed16(in + kMsgCostOffset);
  h.OrigNet = DecodeFixed16(in + kMsgOrigNetOffset);
  h.DestNet = DecodeFixed16(in + kMsgDestNetOffset);
  h.DestZone = DecodeFixed16(in + kMsgDestZoneOffset);
  h.OrigZone = DecodeFixed16(in + kMsgOrigZoneOffset);
  h.DestPoint = DecodeFixed16(in + kMsgDestPointOffset);
  h.OrigPoint = DecodeFixed16(in + kMsgOrigPointOffset);
  h.ReplyTo = DecodeFixed16(in + kMsgReplyToOffset);
  h.Attribute = DecodeFixed16(in + kMsgAttributeOffset);
  h.NextReply = DecodeFixed16(in + kMsgNextReplyOffset);
  return h;
}

uint32_t NextMessageNumber(const std::string& dir) {
  std::vector<std::string> found;
  ListFileNames(dir, "*.MSG", &found);
  uint32_t highest = 0;
  for (const std::string& name : found) {
    if (name.size() <= kMsgExtensionLength) continue;
    auto n = MessageNumberOf(
        std::string_view(name).substr(0, name.size() - kMsgExtensionLength));
    if (n && *n > highest) highest = *n;
  }
  if (highest >= kMaxMessageNumber) return 0;
  return std::max(highest + 1, kFirstMessageNumber);
}

std::vector<std::string> MessageKludges(const StoredMessageHeader& h, bool kill_file_sent,
                                        std::string_view program_id,
                                        std::string_view serial) {
  std::vector<std::string> k;
  if (h.DestPoint != 0) k.push_back("TOPT " + std::to_string(h.DestPoint));
  if (h.OrigPoint != 0) k.push_back("FMPT " + std::to_string(h.OrigPoint));
  k.push_back("INTL " + ZoneNetNode(h.DestZone, h.DestNet, h.DestNode) + " " +
              ZoneNetNode(h.OrigZone, h.OrigNet, h.OrigNode));
  std::string msgid = "MSGID: " + ZoneNetNode(h.OrigZone, h.OrigNet, h.OrigNode);
  if (h.OrigPoint != 0) {
    msgid += '.';
    msgid += std::to_string(h.OrigPoint);
  }
  k.push_back(msgid + " " + std::string(serial));
  k.push_back("PID: " + std::string(program_id));
  bool direct = h.Attribute & kMsgAttrDirect,
       attached = h.Attribute & kMsgAttrFileAttached;
  if (direct || attached || kill_file_sent) {
    std::string flags = "FLAGS";
    if (direct) flags += " DIR";
    if (attached) flags += " FIL";
    if (kill_file_sent) flags += " KFS";
    k.push_back(flags);
  }
  return k;
}

bool WriteNumberedMessage(const StoredMessageHeader& header, std::string_view text,
                          bool kill_file_sent, std::string_view program_id,
                          const std::string& netmail_dir, MessageNumbering* numbering,
                          std::string* written_path, const std::string& temporary_dir) {
  const std::string dir = AddBackslash(netmail_dir);
  StoredMessageHeader h = header;
  h.DateTime = MessageDateText();

  std::string bytes(kStoredMessageHeaderSize, '\0');
  EncodeStoredMessageHeader(h, reinterpret_cast<uint8_t*>(bytes.data()));
  for (const std::string& k :
       MessageKludges(h, kill_file_sent, program_id, MsgIdSerial())) {
    bytes += kKludgeMark;
    bytes += k;
    bytes += '\r';
  }
  text = text.substr(0, std::min(text.find('\0'), kMaxMessageText));
  bytes += text;
  bytes += '\0';

  // The message is written whole before it takes its number, so that a killed run
  // or a full disk never leaves an empty or half message under a ".msg" name, and
  // its naming fails when the number is taken, as an exclusive create does.
  const bool known = numbering->next != 0;
  uint32_t number = known ? numbering->next : NextMessageNumber(dir);
  int attempts = 0, err = kDosInvalidFunction;
  std::string path;
  for (Staging way : {Staging::kUnnamed, Staging::kTemporaryDir, Staging::kBeside,
                      Staging::kInPlace}) {
    StagedMessage staged(way, bytes);
    err = staged.Write(dir, temporary_dir);
    if (err == kDosOk)
      err = TakeFreeNumber(staged, dir, /*check_case=*/!known, &attempts, &number, &path);
    if (err == kDosOk) err = staged.Finish(path);
    // Refused here (no unnamed files, no links across filesystems): the next way.
    if (err != kDosInvalidFunction && err != kDosNotSameDevice) break;
  }
  if (err != kDosOk) {
    numbering->next = 0;
    return false;
  }
  if (written_path) *written_path = path;
  numbering->next = number < kMaxMessageNumber ? number + 1 : 0;
  return true;
}

bool WriteStoredMessage(const StoredMessageHeader& header, std::string_view text,
                        bool kill_file_sent, std::string_view program_id,
                        const std::string& netmail_dir, std::string* written_path,
                        const std::string& temporary_dir) {
  const std::string dir = AddBackslash(netmail_dir);
  // Whether the directory changed since our last message is asked before anything
  // of ours changes it.
  NumberHint& hint = LastNumberHint();
  if (hint.dir != dir || !hint.numbering.Unchanged(dir)) hint.numbering.Forget();
  hint.dir = dir;
  const bool written = WriteNumberedMessage(header, text, kill_file_sent, program_id, dir,
                                            &hint.numbering, written_path, temporary_dir);
  hint.numbering.Note(dir);
  return written;
}

bool MessageNumbering::Unchanged(const std::string& dir) const {
  struct timespec now = {};
  return next != 0 && DirectoryTime(dir, &now) && SameTime(now, mtime);
}

void MessageNumbering::Note(const std::string& dir) {
  if (!DirectoryTime(dir, &mtime)) next = 0;
}

bool ParseStoredMessage(std::string_view bytes, StoredMessage* msg) {
  *msg = StoredMessage();
  if (bytes.size() < kStoredMessageHeaderSize) return false;
  msg->header = DecodeStoredMessageHeader(reinterpret_cast<const uint8_t*>(bytes.data()));
  std::string_view body = bytes.substr(kStoredMessageHeaderSize);
  body = body.substr(0, body.find('\0'));

  // Lines end in CR; CR LF and LF alone are taken as one line end too.
  size_t pos = 0;
  while (pos < body.size()) {
    size_t end = body.find_first_of("\r\n", pos);
    bool terminated = end != std::string_view::npos;
    if (!terminated) end = body.size();
    std::string_view line = body.substr(pos, end - pos);
    pos = end;
    if (terminated) {
      if (body[pos] == '\r' && pos + 1 < body.size() && body[pos + 1] == '\n') ++pos;
      ++pos;
    }
    if (!line.empty() && line[0] == kKludgeMark) {
      msg->kludges.emplace_back(line.substr(1));
    } else {
      msg->text += line;
      if (terminated) msg->text += '\r';
    }
  }
  ResolveAddresses(msg);
  return true;
}

}  // namespace zk
