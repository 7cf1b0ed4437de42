// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "fido/crc32.h"

#include <sys/uio.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "core/bytes.h"
#include "platform/dos_error.h"
#include "platform/file.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define ZK_CRC32_CLMUL 1
#endif

namespace zk {
namespace {

// Bytes read from the file per call. Large enough that system calls cost
// nothing, small enough that the block is still in cache when it is folded.
constexpr size_t kFileBlockSize = 256 * 1024;
// The least block a file is read in (its size may grow while it is read).
constexpr size_t kSmallBlockSize = 64 * 1024;
// Files from this size on are checked in several threads when they are in the
// page cache (see CachedFileCrc).
constexpr uint64_t kSplitMinimum = 16 * 1024 * 1024;
constexpr unsigned kMaxThreads = 4;

using Crc32Table = std::array<std::array<uint32_t, 256>, 16>;

// Slice 0 is the classic byte table; slice k advances a byte through k more
// zero bytes, so sixteen lookups consume sixteen bytes at once.
constexpr Crc32Table MakeTables() {
  Crc32Table t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ kCrc32Polynomial : c >> 1;
    t[0][i] = c;
  }
  for (size_t k = 1; k < t.size(); ++k)
    for (size_t i = 0; i < 256; ++i)
      t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  return t;
}

constexpr Crc32Table kTables = MakeTables();

inline uint32_t Byte(uint32_t v, int n) { return (v >> (8 * n)) & 0xFF; }

#if ZK_CRC32_CLMUL
// Folds 64 bytes per step with carry-less multiplication, then reduces the
// 128-bit remainder to 32 bits (Barrett). The constants are powers of x modulo
// the polynomial in the bit-reflected domain: x^(4*128+32), x^(4*128-32) for the
// four-lane fold, x^(128+32), x^(128-32) for the single fold, x^64 for the last
// step, and the polynomial with its Barrett quotient. Needs size >= 64 and a
// multiple of 16; takes and returns the raw register.
#define ZK_CLMUL_TARGET __attribute__((target("pclmul,sse4.1")))

ZK_CLMUL_TARGET inline __m128i Load128(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// x * k folded 128 bits ahead, plus the next block.
ZK_CLMUL_TARGET inline __m128i Fold128(__m128i x, __m128i k, __m128i next) {
  __m128i lo = _mm_clmulepi64_si128(x, k, 0x00);
  __m128i hi = _mm_clmulepi64_si128(x, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(hi, lo), next);
}

ZK_CLMUL_TARGET uint32_t FoldClmul(uint32_t reg, const uint8_t* p, size_t size) {
  const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
  const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
  const __m128i k5k0 = _mm_set_epi64x(0, 0x0163cd6124);
  const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);
  const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);

  __m128i x1 = _mm_xor_si128(Load128(p), _mm_cvtsi32_si128(static_cast<int>(reg)));
  __m128i x2 = Load128(p + 16), x3 = Load128(p + 32), x4 = Load128(p + 48);
  p += 64;
  size -= 64;
  while (size >= 64) {
    x1 = Fold128(x1, k1k2, Load128(p));
    x2 = Fold128(x2, k1k2, Load128(p + 16));
    x3 = Fold128(x3, k1k2, Load128(p + 32));
    x4 = Fold128(x4, k1k2, Load128(p + 48));
    p += 64;
    size -= 64;
  }
  x1 = Fold128(x1, k3k4, x2);
  x1 = Fold128(x1, k3k4, x3);
  x1 = Fold128(x1, k3k4, x4);
  while (size >= 16) {
    x1 = Fold128(x1, k3k4, Load128(p));
    p += 16;
    size -= 16;
  }

  // 128 bits to 64.
  __m128i x = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k3k4, 0x10));
  __m128i hi = _mm_srli_si128(x, 4);
  x = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x, low32), k5k0, 0x00), hi);
  // Barrett reduction to 32 bits.
  __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x, low32), poly, 0x10);
  t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), poly, 0x00);
  x = _mm_xor_si128(x, t);
  return static_cast<uint32_t>(_mm_extract_epi32(x, 1));
}

bool HaveClmul() {
  static const bool have =
      __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return have;
}
#endif

// Polynomial arithmetic modulo P in the reflected domain: bit 31 is x^0.
constexpr uint32_t kXPow0 = 0x80000000u;

constexpr uint32_t MultiplyModP(uint32_t a, uint32_t b) {
  uint32_t product = 0;
  for (uint32_t m = kXPow0; m != 0; m >>= 1) {
    if (a & m) product ^= b;
    b = (b & 1) ? (b >> 1) ^ kCrc32Polynomial : b >> 1;
  }
  return product;
}

// x^(2^k) mod P for k = 0..31.
constexpr std::array<uint32_t, 32> MakeXPow2Pow() {
  std::array<uint32_t, 32> t{};
  t[0] = kXPow0 >> 1;  // x^1
  for (size_t k = 1; k < t.size(); ++k) t[k] = MultiplyModP(t[k - 1], t[k - 1]);
  return t;
}

constexpr std::array<uint32_t, 32> kXPow2Pow = MakeXPow2Pow();

// The CRC of the whole file, read from the start in one thread. Empty on a read
// error. `size` is what the file was seen to hold: a short read that reaches it is
// the end of the file (a file that grew meanwhile is read on to its end).
std::optional<uint32_t> SequentialFileCrc(const File& file, uint64_t size) {
  // A small file needs no block of the largest size (one byte over its size sees
  // it end in one read).
  const size_t block = static_cast<size_t>(
      std::min<uint64_t>(kFileBlockSize, std::max<uint64_t>(kSmallBlockSize, size + 1)));
  auto buffer = std::make_unique_for_overwrite<uint8_t[]>(block);
  uint32_t reg = kCrc32Start;
  for (uint64_t offset = 0;;) {
    size_t got = 0;
    if (file.ReadOnce(offset, buffer.get(), block, &got) != kDosOk) return std::nullopt;
    reg = Crc32Update(reg, buffer.get(), got);
    offset += got;
    if (got == 0 || (got < block && offset >= size)) return ~reg;
  }
}

// The CRC of bytes [begin, end) when all of them are in the page cache: the
// reads never wait for the disk (RWF_NOWAIT), so a file that is not cached is
// never read in pieces from several places at once. Empty when a read would
// wait, fails or comes up short.
std::optional<uint32_t> CachedRangeCrc(const File& file, uint64_t begin, uint64_t end,
                                       const std::atomic<bool>& give_up) {
  auto buffer = std::make_unique_for_overwrite<uint8_t[]>(kFileBlockSize);
  uint32_t reg = kCrc32Start;
  for (uint64_t offset = begin; offset < end && !give_up;) {
    struct iovec io = {buffer.get(), static_cast<size_t>(std::min<uint64_t>(
                                         kFileBlockSize, end - offset))};
    ssize_t got = preadv2(file.fd(), &io, 1, static_cast<off_t>(offset), RWF_NOWAIT);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    reg = Crc32Update(reg, buffer.get(), static_cast<size_t>(got));
    offset += static_cast<uint64_t>(got);
  }
  if (give_up) return std::nullopt;
  return ~reg;
}

// A large file that is already in the page cache is cut into one range per
// thread (at most kMaxThreads); each range is read and folded where it lies and
// the range CRCs are combined. Reading from the cache is a memory copy, so this
// spreads the copies over several cores. Empty when any range cannot be read
// from the cache completely; the caller then reads the file from the start.
std::optional<uint32_t> CachedFileCrc(const File& file, int64_t size) {
  unsigned threads =
      std::min(kMaxThreads, std::max(1u, std::thread::hardware_concurrency()));
  if (threads < 2) return std::nullopt;
  const uint64_t total = static_cast<uint64_t>(size);
  std::vector<std::optional<uint32_t>> parts(threads);
  std::atomic<bool> give_up{false};
  auto range_begin = [&](unsigned i) { return total / threads * i; };
  auto run = [&](unsigned i) {
    uint64_t end = i + 1 == threads ? total : range_begin(i + 1);
    parts[i] = CachedRangeCrc(file, range_begin(i), end, give_up);
    if (!parts[i]) give_up = true;
  };
  std::vector<std::thread> workers;
  for (unsigned i = 1; i < threads; ++i) workers.emplace_back(run, i);
  run(0);
  for (std::thread& w : workers) w.join();

  uint32_t crc = 0;  // the CRC of no bytes
  for (unsigned i = 0; i < threads; ++i) {
    if (!parts[i]) return std::nullopt;
    uint64_t end = i + 1 == threads ? total : range_begin(i + 1);
    crc = Crc32Combine(crc, *parts[i], end - range_begin(i));
  }
  // A file that grew meanwhile has more to read; the sequential read sees it.
  char more;
  size_t got = 0;
  if (file.ReadAt(total, &more, 1, &got) != kDosOk || got != 0) return std::nullopt;
  return crc;
}

}  // namespace

uint32_t Crc32UpdateBytewise(uint32_t reg, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) reg = kTables[0][(reg ^ p[i]) & 0xFF] ^ (reg >> 8);
  return reg;
}

uint32_t Crc32UpdateSliced(uint32_t reg, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  const auto& t = kTables;
  while (size >= 16) {
    uint32_t a = DecodeFixed32(p) ^ reg;
    uint32_t b = DecodeFixed32(p + 4);
    uint32_t c = DecodeFixed32(p + 8);
    uint32_t d = DecodeFixed32(p + 12);
    reg = t[15][Byte(a, 0)] ^ t[14][Byte(a, 1)] ^ t[13][Byte(a, 2)] ^ t[12][Byte(a, 3)] ^
          t[11][Byte(b, 0)] ^ t[10][Byte(b, 1)] ^ t[9][Byte(b, 2)] ^ t[8][Byte(b, 3)] ^
          t[7][Byte(c, 0)] ^ t[6][Byte(c, 1)] ^ t[5][Byte(c, 2)] ^ t[4][Byte(c, 3)] ^
          t[3][Byte(d, 0)] ^ t[2][Byte(d, 1)] ^ t[1][Byte(d, 2)] ^ t[0][Byte(d, 3)];
    p += 16;
    size -= 16;
  }
  return Crc32UpdateBytewise(reg, p, size);
}

uint32_t Crc32Update(uint32_t reg, const void* data, size_t size) {
#if ZK_CRC32_CLMUL
  if (size >= 64 && HaveClmul()) {
    size_t folded = size & ~static_cast<size_t>(15);
    reg = FoldClmul(reg, static_cast<const uint8_t*>(data), folded);
    return Crc32UpdateBytewise(reg, static_cast<const uint8_t*>(data) + folded,
                               size - folded);
  }
#endif
  return Crc32UpdateSliced(reg, data, size);
}

uint32_t Crc32Of(std::string_view bytes) {
  return ~Crc32Update(kCrc32Start, bytes.data(), bytes.size());
}

uint32_t Crc32Combine(uint32_t crc1, uint32_t crc2, uint64_t length2) {
  // Appending length2 bytes multiplies the first CRC by x^(8 * length2).
  uint32_t power = kXPow0;
  for (unsigned k = 3; length2 != 0; length2 >>= 1, ++k)
    if (length2 & 1) power = MultiplyModP(kXPow2Pow[k % 32], power);
  return MultiplyModP(power, crc1) ^ crc2;
}

std::string FileCrcText(const std::string& path) {
  File file;
  if (file.Open(path, ShareMode::kReadOnly) != kDosOk) return std::string();
  int64_t size = file.Size();
  return size < 0 ? std::string() : FileCrcText(file, static_cast<uint64_t>(size));
}

std::string FileCrcText(const File& file, uint64_t size) {
  std::optional<uint32_t> crc;
  if (size >= kSplitMinimum) crc = CachedFileCrc(file, static_cast<int64_t>(size));
  if (!crc) crc = SequentialFileCrc(file, size);
  return crc ? HexText(*crc, 4) : std::string();
}

std::string HexText(uint32_t value, int size) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  if (size < 1) size = 1;
  if (size > 4) size = 4;
  std::string out;
  for (int i = size - 1; i >= 0; --i) {
    uint32_t b = Byte(value, i);
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
  }
  return out;
}

}  // namespace zk
