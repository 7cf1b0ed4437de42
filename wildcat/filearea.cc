// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "wildcat/filearea.h"

#include <algorithm>
#include <cstring>

#include "core/bytes.h"
#include "core/text.h"
#include "platform/dir.h"
#include "platform/dos_error.h"
#include "platform/file.h"

namespace zk {
namespace {

// FILEAREA.DAT record layout.
constexpr size_t kAreaTitleOffset = 0;
constexpr size_t kAreaTitleMax = 30;
constexpr size_t kAreaPathOffset = 31;
constexpr size_t kAreaPathMax = 67;
constexpr size_t kFileDbNameOffset = 99;
constexpr size_t kFileDbNameMax = 8;
// 108..118 are Wildcat!'s own.
static_assert(kAreaTitleOffset + 1 + kAreaTitleMax == kAreaPathOffset);
static_assert(kAreaPathOffset + 1 + kAreaPathMax == kFileDbNameOffset);
static_assert(kFileDbNameOffset + 1 + kFileDbNameMax + 11 == kFileAreaRecordSize);

void PutString(uint8_t* field, size_t max_len, const std::string& text) {
  size_t n = std::min(text.size(), max_len);
  field[0] = static_cast<uint8_t>(n);
  std::memcpy(field + 1, text.data(), n);
}

}  // namespace

FileAreaRecord DecodeFileArea(const uint8_t* in) {
  FileAreaRecord r;
  std::memcpy(r.image.data(), in, kFileAreaRecordSize);
  r.AreaTitle = DecodeShortString(in + kAreaTitleOffset, kAreaTitleMax);
  r.AreaPath = DecodeShortString(in + kAreaPathOffset, kAreaPathMax);
  r.FileDbName = DecodeShortString(in + kFileDbNameOffset, kFileDbNameMax);
  return r;
}

void EncodeFileArea(const FileAreaRecord& rec, uint8_t* out) {
  std::memcpy(out, rec.image.data(), kFileAreaRecordSize);
  PutString(out + kAreaTitleOffset, kAreaTitleMax, rec.AreaTitle);
  PutString(out + kAreaPathOffset, kAreaPathMax, rec.AreaPath);
  PutString(out + kFileDbNameOffset, kFileDbNameMax, rec.FileDbName);
}

bool ReadFileArea(const std::string& dir, int area_number, FileAreaRecord* rec) {
  if (area_number < 1) return false;
  File f;
  if (f.Open(ResolveName(dir, "FILEAREA.DAT"), ShareMode::kReadOnly) != kDosOk)
    return false;
  uint8_t image[kFileAreaRecordSize];
  size_t got = 0;
  const uint64_t offset = uint64_t(area_number - 1) * kFileAreaRecordSize;
  int err = f.ReadAt(offset, image, kFileAreaRecordSize, &got);
  f.Close();
  if (err != kDosOk || got != kFileAreaRecordSize) return false;
  *rec = DecodeFileArea(image);
  if (rec->FileDbName.empty()) rec->FileDbName = kDefaultFileDbName;
  return true;
}

bool FileAreaList::Read(const std::string& dir, int area_number, FileAreaRecord* rec) {
  if (dir != dir_) {
    dir_ = dir;
    areas_.clear();
    // The exact name only: a file of another letter case is read every time, as a
    // file of the exact name may come beside it.
    watch_.WatchPath(dir.empty() ? std::string() : AddBackslash(dir) + "FILEAREA.DAT",
                     WatchFor::kContent);
  }
  if (watch_.Changed()) areas_.clear();
  if (auto at = areas_.find(area_number); at != areas_.end()) {
    *rec = at->second;
    return true;
  }
  if (!ReadFileArea(dir, area_number, rec)) return false;
  if (watch_.Following()) areas_[area_number] = *rec;
  return true;
}

}  // namespace zk
