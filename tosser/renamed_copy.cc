// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "tosser/renamed_copy.h"

#include <sys/stat.h>

#include <vector>

#include "core/text.h"
#include "fido/crc32.h"
#include "platform/dir.h"
#include "platform/file_kind.h"

namespace zk {
namespace {

constexpr size_t kMaxNumberDigits = 6;

bool IsNumber(std::string_view text) {
  if (text.empty() || text.size() > kMaxNumberDigits) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// A number alone, after one of `separators`, or in brackets.
bool IsNumberSuffix(std::string_view text, std::string_view separators) {
  if (IsNumber(text)) return true;
  if (text.size() >= 2 && separators.find(text[0]) != std::string_view::npos &&
      IsNumber(text.substr(1)))
    return true;
  return text.size() >= 3 && text.front() == '(' && text.back() == ')' &&
         IsNumber(text.substr(1, text.size() - 2));
}

// The length kept, the last characters digits.
bool LastCharactersAreDigits(std::string_view name, std::string_view candidate) {
  if (candidate.size() != name.size()) return false;
  size_t digits = 0;
  while (digits < candidate.size() && digits < kMaxNumberDigits &&
         candidate[candidate.size() - 1 - digits] >= '0' &&
         candidate[candidate.size() - 1 - digits] <= '9')
    ++digits;
  for (size_t k = 1; k <= digits && k < candidate.size(); ++k)
    if (candidate.substr(0, candidate.size() - k) == name.substr(0, name.size() - k))
      return true;
  return false;
}

}  // namespace

bool IsRenamedCopyName(std::string_view name_text, std::string_view candidate_text) {
  const std::string name = UpCaseText(name_text), candidate = UpCaseText(candidate_text);
  if (name.empty() || candidate == name) return false;
  if (LastCharactersAreDigits(name, candidate)) return true;
  if (candidate.starts_with(name) &&
      IsNumberSuffix(std::string_view(candidate).substr(name.size()), "._-#~;"))
    return true;
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  std::string_view stem = std::string_view(name).substr(0, dot);
  std::string_view ext = std::string_view(name).substr(dot);  // with its dot
  if (!candidate.starts_with(stem) || !candidate.ends_with(ext) ||
      candidate.size() < stem.size() + ext.size())
    return false;
  return IsNumberSuffix(std::string_view(candidate).substr(
                            stem.size(), candidate.size() - stem.size() - ext.size()),
                        "._-#~");
}

std::string FindRenamedCopy(const std::string& dir, const std::string& name,
                            const std::string& crc, std::optional<uint64_t> size) {
  if (crc.empty()) return "";
  std::vector<std::string> names;
  ListFileNames(dir, "*", &names);
  for (const std::string& candidate : names) {
    if (!IsRenamedCopyName(name, candidate)) continue;
    const std::string path = dir + candidate;
    uint64_t candidate_size = 0;
    if (InboundFileKind(path, &candidate_size) != FileKind::kRegular) continue;
    if (size && candidate_size != *size) continue;
    if (FileCrcText(path) == UpCaseText(crc)) return candidate;
  }
  return "";
}

}  // namespace zk
