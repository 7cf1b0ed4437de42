// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

// FileAreaRecord and ReadFileArea: Wildcat!'s file-area list FILEAREA.DAT.
//
// FILEAREA.DAT holds one 119-byte record per Wildcat! file area; record n - 1
// describes area n (areas count from 1). The system uses the title, the directory
// into which tossed files are moved and the name of the area's file database;
// every other byte is Wildcat!'s and is kept in `image`. An AreaPath that begins
// with "[" (a reference into Wildcat!'s own group file) is used unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "platform/change_watch.h"

namespace zk {

inline constexpr size_t kFileAreaRecordSize = 119;
inline constexpr char kDefaultFileDbName[] = "ALLFILES";

struct FileAreaRecord {
  std::array<uint8_t, kFileAreaRecordSize> image{};
  std::string AreaTitle;   // at most 30 characters
  std::string AreaPath;    // at most 67
  std::string FileDbName;  // at most 8; empty in the file means "ALLFILES"
};

FileAreaRecord DecodeFileArea(const uint8_t* in /* kFileAreaRecordSize */);
void EncodeFileArea(const FileAreaRecord& rec, uint8_t* out /* kFileAreaRecordSize */);

// Reads area `area_number` (1-based) from dir + "FILEAREA.DAT" and puts
// "ALLFILES" in an empty FileDbName. When the file cannot be opened, or holds no
// such area, the record is left unchanged and the result is false.
bool ReadFileArea(const std::string& dir, int area_number, FileAreaRecord* rec);

// ReadFileArea for a run that asks for the same areas again and again (one TIC
// after another): an area read once is answered from memory while FILEAREA.DAT is
// unchanged. Any write, rename, removal or replacement of the file, by any program,
// is seen before the next answer (platform/change_watch.h); where it cannot be
// followed (no such exact name, a network filesystem), every answer reads the file.
class FileAreaList {
 public:
  bool Read(const std::string& dir, int area_number, FileAreaRecord* rec);

 private:
  std::string dir_;
  FileWatch watch_;
  std::map<int, FileAreaRecord> areas_;
};

}  // namespace zk
