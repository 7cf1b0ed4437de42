// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "wildcat/files_bbs.h"

#include <unordered_map>
#include <unordered_set>

#include "core/text.h"
#include "platform/dir.h"
#include "platform/dos_error.h"
#include "platform/file.h"
#include "platform/file_system.h"

namespace zk {
namespace {

constexpr char kLineEnd[] = "\r\n";
const std::string kIndent(kFilesBbsNameWidth + 1, ' ');

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// The text as read, up to a Ctrl-Z that ends it.
std::string_view Content(std::string_view text) {
  return text.substr(0, text.find('\x1A'));
}

}  // namespace

std::string FilesBbsEntryText(const FilesBbsEntry& entry) {
  std::string name = BlankControls(entry.name);
  if (name.size() < kFilesBbsNameWidth) name.resize(kFilesBbsNameWidth, ' ');
  std::string text = name + " " + BlankControls(entry.description) + kLineEnd;
  for (std::string_view line : SplitLines(entry.long_description))
    text += kIndent + BlankControls(line) + kLineEnd;
  return text;
}

std::string FilesBbsLineName(std::string_view line) {
  if (line.empty()) return "";
  unsigned char first = static_cast<unsigned char>(line[0]);
  // Blank-indented lines continue an entry; tools mark comments and headers with
  // these characters, which DOS names never begin with.
  if (first <= ' ' || first == ';' || first == '-' || first == '=' || first == '|' ||
      first == '*' || first == '#' || first == '+')
    return "";
  return std::string(line.substr(0, line.find(' ')));
}

std::string UpdatedFilesBbs(std::string_view text, const std::vector<FilesBbsEntry>& entries,
                            const std::vector<std::string>& removed) {
  std::unordered_map<std::string, size_t> wanted;  // upper-case name -> entry
  for (size_t i = 0; i < entries.size(); ++i) wanted[UpCaseText(entries[i].name)] = i;
  std::unordered_set<std::string> gone;
  for (const std::string& name : removed) gone.insert(UpCaseText(name));
  std::vector<bool> written(entries.size(), false);
  std::string out;
  bool skipping = false;  // inside an entry that is dropped or replaced
  for (std::string_view line : SplitLines(Content(text))) {
    std::string name = FilesBbsLineName(line);
    if (name.empty()) {
      bool continues = !line.empty() && (line[0] == ' ' || line[0] == '\t');
      if (skipping && continues) continue;
      if (!continues) skipping = false;
      out.append(line).append(kLineEnd);
      continue;
    }
    std::string key = UpCaseText(name);
    skipping = false;
    if (auto it = wanted.find(key); it != wanted.end()) {
      if (!written[it->second]) out += FilesBbsEntryText(entries[it->second]);
      written[it->second] = true;
      skipping = true;
      continue;
    }
    if (gone.count(key)) {
      skipping = true;
      continue;
    }
    out.append(line).append(kLineEnd);
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    if (written[i] || wanted[UpCaseText(entries[i].name)] != i) continue;
    out += FilesBbsEntryText(entries[i]);
  }
  return out;
}

int UpdateFilesBbs(const std::string& dir, const std::vector<FilesBbsEntry>& entries,
                   const std::vector<std::string>& removed) {
  const std::string path = ResolveName(dir, kFilesBbsName);
  std::string text;
  if (int error = ReadWholeFile(path, &text); error != kDosOk && error != kDosFileNotFound)
    return error;
  return ReplaceFileWhole(path, UpdatedFilesBbs(text, entries, removed));
}

int WriteFilesBbs(const std::string& dir, const std::vector<FilesBbsEntry>& entries) {
  std::string text;
  for (const FilesBbsEntry& e : entries) text += FilesBbsEntryText(e);
  return ReplaceFileWhole(ResolveName(dir, kFilesBbsName), text);
}

}  // namespace zk
