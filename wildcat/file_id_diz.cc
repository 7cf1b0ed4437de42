// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "wildcat/file_id_diz.h"

#include <archive.h>
#include <archive_entry.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "core/text.h"
#include "platform/cp437.h"

namespace zk {
namespace {

constexpr char kDizName[] = "FILE_ID.DIZ";
// A hostile archive may list a great many members before (or instead of) the
// one wanted: the walk stops after this many.
constexpr int kMaxMembers = 65536;
// An archive read as a stream (tar, cpio and the like, compressed or not) is read
// from its start; the walk gives up after this much of it, so a large one whose
// FILE_ID.DIZ is not near the front (it is by custom) costs no more than that. A
// zip is read through its central directory and has no such bound.
constexpr int64_t kMaxStreamScan = 16 << 20;

using ArchivePtr = std::unique_ptr<archive, int (*)(archive*)>;

// Formats and filters the reader takes; every one is libarchive's own code. A
// filter that the library would run through an external program (it answers
// ARCHIVE_WARN for those) is never registered.
using FilterSupport = int (*)(archive*);

// The filters the library has built in, found once per process.
const std::vector<FilterSupport>& BuiltInFilters() {
  static const std::vector<FilterSupport> filters = [] {
    std::vector<FilterSupport> found;
    for (FilterSupport filter :
         {archive_read_support_filter_gzip, archive_read_support_filter_bzip2,
          archive_read_support_filter_xz, archive_read_support_filter_lzma,
          archive_read_support_filter_zstd, archive_read_support_filter_compress}) {
      ArchivePtr probe(archive_read_new(), archive_read_free);
      if (probe && filter(probe.get()) == ARCHIVE_OK) found.push_back(filter);
    }
    return found;
  }();
  return filters;
}

// A reader for every format and filter; for a zip (most files of file echoes),
// one for zip alone, which spares the others' set-up and bids.
ArchivePtr NewReader(bool zip_only = false) {
  ArchivePtr a(archive_read_new(), archive_read_free);
  if (!a) return a;
  if (zip_only) {
    archive_read_support_format_zip(a.get());
    return a;
  }
  for (auto format : {archive_read_support_format_zip, archive_read_support_format_7zip,
                      archive_read_support_format_rar, archive_read_support_format_rar5,
                      archive_read_support_format_lha, archive_read_support_format_cab,
                      archive_read_support_format_tar, archive_read_support_format_cpio,
                      archive_read_support_format_iso9660, archive_read_support_format_ar})
    format(a.get());
  for (FilterSupport filter : BuiltInFilters()) filter(a.get());
  return a;
}

bool IsTopLevelDiz(const char* path) {
  if (!path) return false;
  std::string_view name(path);
  if (name.size() > 2 && name.substr(0, 2) == "./") name.remove_prefix(2);
  return name.size() == sizeof kDizName - 1 && UpCaseText(name) == kDizName;
}

DizResult ReadMember(archive* a, archive_entry* entry, size_t cap) {
  DizResult r;
  if (archive_entry_is_encrypted(entry)) {
    r.status = DizStatus::kEncrypted;
    return r;
  }
  if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > static_cast<int64_t>(cap)) {
    r.status = DizStatus::kTooLarge;
    return r;
  }
  std::vector<char> buffer(cap + 1);
  size_t got = 0;
  for (;;) {
    la_ssize_t n = archive_read_data(a, buffer.data() + got, buffer.size() - got);
    if (n < 0) {
      r.status = archive_entry_is_encrypted(entry) ? DizStatus::kEncrypted
                                                   : DizStatus::kDamaged;
      return r;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
    if (got > cap) {
      r.status = DizStatus::kTooLarge;
      return r;
    }
  }
  r.status = DizStatus::kFound;
  r.text.assign(buffer.data(), got);
  return r;
}

DizResult FindDiz(archive* a, int opened, size_t cap, bool zip) {
  DizResult r;
  if (opened != ARCHIVE_OK && opened != ARCHIVE_WARN) {
    r.status = DizStatus::kNotArchive;
    return r;
  }
  archive_entry* entry = nullptr;
  for (int members = 0; members < kMaxMembers; ++members) {
    int next = archive_read_next_header(a, &entry);
    if (next == ARCHIVE_EOF) {
      r.status = DizStatus::kAbsent;
      return r;
    }
    if (next != ARCHIVE_OK && next != ARCHIVE_WARN) {
      // A first header that cannot be read: not an archive after all, unless
      // some format took it (a damaged one).
      r.status = members == 0 && archive_format(a) == 0 ? DizStatus::kNotArchive
                 : archive_read_has_encrypted_entries(a) > 0 ? DizStatus::kEncrypted
                                                             : DizStatus::kDamaged;
      return r;
    }
    if (!zip && archive_filter_bytes(a, 0) > kMaxStreamScan) break;
    if (archive_entry_filetype(entry) == AE_IFREG && IsTopLevelDiz(archive_entry_pathname(entry)))
      return ReadMember(a, entry, cap);
  }
  r.status = DizStatus::kAbsent;
  return r;
}

// Lines of the text, split at CR, LF or CR LF.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
      continue;
    }
    lines.back() += text[i];
  }
  return lines;
}

bool IsUtf8WithNonAscii(std::string_view text) {
  bool wide = false;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > text.size()) return false;
    for (size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return false;
    wide = wide || len > 1;
    i += len;
  }
  return wide;
}

std::string CleanLine(std::string_view text) {
  std::string line = BlankControls(text);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

}  // namespace

const char* DizStatusText(DizStatus status) {
  switch (status) {
    case DizStatus::kFound: return "found";
    case DizStatus::kNotArchive: return "not an archive";
    case DizStatus::kAbsent: return "no FILE_ID.DIZ in the archive";
    case DizStatus::kDamaged: return "damaged archive";
    case DizStatus::kEncrypted: return "encrypted archive";
    case DizStatus::kTooLarge: return "FILE_ID.DIZ too large";
  }
  return "";
}

// Whether the bytes begin as a zip does (a local header or an empty archive's end).
bool LooksLikeZip(const char* head, size_t size) {
  return size >= 4 && head[0] == 'P' && head[1] == 'K' &&
         ((head[2] == 3 && head[3] == 4) || (head[2] == 5 && head[3] == 6));
}

DizResult ReadFileIdDiz(const std::string& path, size_t cap) {
  char head[4] = {};
  size_t got = 0;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
  }
  const bool zip = LooksLikeZip(head, got);
  ArchivePtr a = NewReader(zip);
  if (!a) return {DizStatus::kDamaged, {}};
  return FindDiz(a.get(), archive_read_open_filename(a.get(), path.c_str(), 64 * 1024), cap,
                 zip);
}

DizResult ReadFileIdDizFromMemory(const void* data, size_t size, size_t cap) {
  const bool zip = LooksLikeZip(static_cast<const char*>(data), size);
  ArchivePtr a = NewReader(zip);
  if (!a) return {DizStatus::kDamaged, {}};
  return FindDiz(a.get(), archive_read_open_memory(a.get(), data, size), cap, zip);
}

DizDescription DescriptionFromDiz(std::string_view text) {
  text = text.substr(0, text.find('\x1A'));
  std::string cp437 = IsUtf8WithNonAscii(text) ? Utf8ToCp437(text) : std::string(text);
  std::vector<std::string> lines = Lines(cp437);
  DizDescription d;
  size_t i = 0;
  while (i < lines.size() && TrimBlanks(CleanLine(lines[i])).empty()) ++i;
  if (i == lines.size()) return d;
  d.description = TrimBlanks(CleanLine(lines[i]));
  std::vector<std::string> rest;
  for (++i; i < lines.size(); ++i) rest.push_back(CleanLine(lines[i]));
  while (!rest.empty() && rest.back().empty()) rest.pop_back();
  for (size_t k = 0; k < rest.size(); ++k) d.long_description += (k ? "\r\n" : "") + rest[k];
  return d;
}

}  // namespace zk
