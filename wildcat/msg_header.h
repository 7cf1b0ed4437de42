// MsgHeader: the 348-byte header of one message of the Wildcat! message base, as
// far as the system reads and writes it. The codec and the conference files are in
// wildcat/msgbase.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/address.h"
#include "core/datetime.h"

namespace zk {

inline constexpr size_t kMsgHeaderSize = 348;

// MsgFlags bits.
inline constexpr uint16_t kMsgPrivate = 1;
inline constexpr uint16_t kMsgReceived = 4;
inline constexpr uint16_t kMsgRect = 8;
inline constexpr uint16_t kMsgForwarded = 32;
inline constexpr uint16_t kMsgDeleted = 0x200;
inline constexpr uint16_t kMsgSent = 0x800;

struct MsgHeader {
  uint16_t MsgNumber = 0;
  std::string FromName;
  std::string ToName;
  int32_t UserNumber = 0;
  std::string Subject;
  DateTimeStamp ReceivedStamp;
  uint16_t MsgFlags = 0;
  FidoAddress FromAddress;
  FidoAddress ToAddress;
  uint16_t TextLength = 0;
  uint16_t PrevLink = 0;
  uint16_t NextLink = 0;
  // The whole stored header, so that the fields the system does not use are
  // carried through unchanged when it is written back.
  std::array<uint8_t, kMsgHeaderSize> raw{};
};

}  // namespace zk
