// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

// CRC-32 of files as TIC files carry it, and the hex text of numbers.
//
// The CRC is the one of zlib, ISO-HDLC and IEEE 802.3: reflected polynomial
// 0xEDB88320, register started at 0xFFFFFFFF, result inverted. Every file that a
// TIC names is checked with it, so it is the inner loop of every toss and runs at
// memory speed: the file is read in large blocks into fixed buffers (memory use
// does not grow with the file) and the blocks are folded with carry-less
// multiplication where the processor has it (x86-64 PCLMULQDQ), else sliced
// sixteen bytes at a time. A large file that is already in the page cache is
// read in a few ranges at once on several cores and the range CRCs combined;
// a file that must come from the disk is always read from start to end. Every path gives
// exactly the byte-at-a-time result of the classic 256-entry table, which
// Crc32UpdateBytewise keeps as the reference.
//
// All functions are pure or read only the named file; they are safe to call from
// any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zk {

class File;

inline constexpr uint32_t kCrc32Polynomial = 0xEDB88320u;  // reflected
inline constexpr uint32_t kCrc32Start = 0xFFFFFFFFu;  // register before the first byte

// Feeds `size` bytes through the CRC register (no inversion at either end):
// Crc32Update(kCrc32Start, ...) and so on, then invert the register once.
uint32_t Crc32Update(uint32_t reg, const void* data, size_t size);
// The reference form: one table step per byte.
uint32_t Crc32UpdateBytewise(uint32_t reg, const void* data, size_t size);
// The portable fast form (sixteen table lookups per 16 bytes), used where the
// processor has no carry-less multiply; exposed for tests and benchmarks.
uint32_t Crc32UpdateSliced(uint32_t reg, const void* data, size_t size);

// The finished CRC-32 of a block of bytes (start value and inversion applied).
uint32_t Crc32Of(std::string_view bytes);
// The finished CRC of A followed by B, from the CRCs of A and of B and B's length.
uint32_t Crc32Combine(uint32_t crc_a, uint32_t crc_b, uint64_t length_b);

// CRC-32 of a whole file as 8 upper-case hexadecimal digits, most significant
// first. Empty when the file cannot be opened, or when reading it fails part way
// (an empty text never equals a CRC that a TIC carries). Nothing is reported.
std::string FileCrcText(const std::string& path);
// The same for a file already open for reading, from its start; `size` is the size
// it was seen to have (it is read to its end all the same).
std::string FileCrcText(const File& file, uint64_t size);

// 2 x size upper-case hexadecimal digits of `value`, most significant byte first;
// size is 1 to 4 (clamped).
std::string HexText(uint32_t value, int size);

}  // namespace zk
