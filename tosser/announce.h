// ANNOUNCE.DAT: the tossed files of announce-enabled areas, for announcement
// programs.
//
// The file lies in the home directory and holds 326-byte records appended one
// after the other, no header. Text fields are a length byte and the characters;
// values longer than a field are cut to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fido/tic_record.h"

namespace zk {

struct AnnounceRecord {
  std::string FileName;      // at most 12
  std::string Description;   // at most 255
  std::string ReplacesName;  // at most 12
  std::string MagicName;     // at most 20
  std::string AreaTag;       // at most 20
  uint16_t WcFileArea = 0;   // 0 for a pass-through area
};

namespace announce_layout {
inline constexpr size_t kFileName = 0, kFileNameMax = 12;
inline constexpr size_t kDescription = 13, kDescriptionMax = 255;
inline constexpr size_t kReplaces = 269, kReplacesMax = 12;
inline constexpr size_t kMagic = 282, kMagicMax = 20;
inline constexpr size_t kAreaTag = 303, kAreaTagMax = 20;
inline constexpr size_t kWcFileArea = 324;
inline constexpr size_t kSize = 326;
}  // namespace announce_layout

void EncodeAnnounce(const AnnounceRecord& rec, uint8_t* out /* 326 bytes */);
AnnounceRecord DecodeAnnounce(const uint8_t* in /* 326 bytes */);
AnnounceRecord AnnounceFromTic(uint16_t wc_file_area, const TicRecord& tic);

// Appends the tossed file to `home_dir` + "ANNOUNCE.DAT" with its screen and log
// texts; errors are reported and do not change the TIC's outcome.
void AddToAnnounce(const std::string& home_dir, uint16_t wc_file_area,
                   const TicRecord& tic);

// Reads every whole record of an ANNOUNCE.DAT; a trailing partial record is ignored.
int ReadAnnounceFile(const std::string& path, std::vector<AnnounceRecord>* out);

}  // namespace zk
