// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

// MessageText: the text buffer of one reply, notify message or list.
//
// Netmail texts are built line by line into a buffer of 65520 bytes that the
// writer reads up to its first zero byte. A text never grows past that buffer:
// when a line would not fit, the text stops at the last whole line after which
// the cut notice still fits, the notice ends it, and everything appended later is
// dropped. So a huge template gives a complete, readable message that says it was
// cut, and nothing is ever written past the buffer.
//
// Lists (SplitText) are not cut: a list longer than one buffer goes out as as
// many messages as it needs, each a whole number of lines, up to kMaxTextParts
// messages; only a list longer than that is cut at the end of its last part.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

// The message text buffer of the area manager and notify.
inline constexpr size_t kMessageBufferSize = 65520;
// The line end of the lines the area manager writes into its replies.
inline constexpr char kCrLf[] = "\r\n";
// The line that ends a cut text (CR ended, like template lines).
inline constexpr char kTextCutNotice[] =
    "[The rest of this message was cut: it would not fit into one netmail message.]\r";

class MessageText {
 public:
  // The most text bytes held: one byte of the buffer stays zero for the writer.
  static constexpr size_t kMaxText = kMessageBufferSize - 1;

  void Clear();
  // Appends one line, its line end included. False when the text is (now) cut.
  bool AppendLine(std::string_view line);
  // Replaces the whole text by one line.
  void Replace(std::string_view line) {
    Clear();
    AppendLine(line);
  }

  const std::string& str() const { return text_; }
  bool empty() const { return text_.empty(); }
  bool cut() const { return cut_; }

 private:
  void Cut();

  std::string text_;
  std::vector<size_t> line_starts_;
  bool cut_ = false;
};

inline constexpr size_t kMaxTextParts = 255;

// A text of one or more parts, each a MessageText; a line never spans two parts.
class SplitText {
 public:
  SplitText() { parts_.emplace_back(); }

  void Clear() { parts_.assign(1, MessageText()); }
  // Appends one line; starts a new part when it would not fit into the last one.
  // False when the text is (now) cut, after kMaxTextParts full parts.
  bool AppendLine(std::string_view line);

  // Always at least one part (empty for an empty text).
  const std::vector<MessageText>& parts() const { return parts_; }
  bool empty() const { return parts_.size() == 1 && parts_[0].empty(); }

 private:
  std::vector<MessageText> parts_;
};

}  // namespace zk
