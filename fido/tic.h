// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

// TIC files: reading one into a TicRecord, the text forms of addresses, and the
// rewritten copy that each downlink receives.
//
// Reading compares the first characters of every line, in upper case, with the
// keyword table (kTicKeywords); a later line with the same keyword replaces the
// earlier value; lines that match no keyword are ignored. Rewriting copies the
// inbound TIC line by line and replaces the lines that must speak for this system:
// From, To (the downlink the copy goes to), Created, Pw, a new Path line in front of
// the first Path line, and this forwarding's Seenby lines in front of the first
// Seenby line. Another tosser refuses a TIC addressed to someone else, without the
// password it expects, without Path, To or Size lines, or without Seenby lines that
// name us; so every copy carries them: a TIC without Path lines gets our Path line
// in front of its first Seenby line (or at the end), and a To line for the downlink
// and a Size line with the file's size, where the TIC has none, go in front of our
// Path line; a TIC without Seenby lines gets this forwarding's at the end, one
// without a Pw line gets the downlink's password at the end (when it has one); and
// our own address for the downlink stands in the Seenby lines unless one of them
// names it already. All other lines keep their place and order. Output lines end
// in CR LF.
//
// The reader keeps values as the TIC holds them, so File and Replaces may name
// paths: callers check them with IsPlainFileName before joining them to a
// directory. A TIC that cannot be opened is reported through LogIoError.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/address.h"
#include "core/version.h"
#include "fido/tic_lines.h"
#include "fido/tic_record.h"
#include "platform/clock.h"

namespace zk {

inline constexpr size_t kSeenbyLineMax = 30;

// One row of the keyword table: the line's first `compare_length` characters in
// upper case equal `keyword`; the value starts at 1-based `value_column`.
struct TicKeyword {
  const char* keyword;
  size_t compare_length;
  size_t value_column;
  size_t kept_length;  // 0 for an address value
};
extern const TicKeyword kTicKeywords[12];

// Reads a TIC address: "zone:net/node.point" with every part optional, each part
// read from at most 6 characters as a decimal number after leading blanks; a part
// that does not read as a 16-bit number gives 0. No "." means the text after the
// last separator is the node. A 5D "@domain" after the address is dropped (a
// domain we do not know is no reason to refuse the TIC). A part beyond 16 bits
// clears `in_range`, when given: such an address is invalid and must match no node.
FidoAddress ReadTicAddress(std::string_view text, bool* in_range = nullptr);

// Why a file name from a TIC (its File, Lfile or Fullname value) cannot be used at
// all: "is not a plain file name" (a path: "/", a backslash or ":" in it, or "." or
// ".."), "holds control characters", "is longer than 255 characters"; empty when
// it can.
std::string TicFileNameFault(std::string_view name);

// Stores every keyword line of `lines` into `rec`, the address of every Path line
// and the value of the Size line (TicName is left alone).
void ParseTicLines(TicLineReader& lines, TicRecord* rec);
// The same over bytes in memory: `rec` is cleared first.
void ParseTicText(std::string_view bytes, TicRecord* rec);

// Whether a Size value (TicRecord::Size) says `size` bytes: a decimal number, leading
// zeros allowed; anything else says no size at all and matches none.
bool SizeValueMatches(std::string_view size_value, uint64_t size);
// The size a Size value says; none when it is no such number.
std::optional<uint64_t> ReadSizeValue(std::string_view size_value);

// Reads the TIC at `path` into a cleared `rec` with TicName set. False, after the
// I/O error report, when it cannot be opened; an empty or garbage file gives true
// with empty fields.
bool ReadTic(const std::string& path, TicRecord* rec);
// As ReadTic, keeping the TIC's bytes in `text` too, so that the forwarding can
// write each downlink's TIC from memory. A TIC longer than `max_bytes` is read as
// ReadTic reads it and `text` is left empty.
bool ReadTicKeepingText(const std::string& path, size_t max_bytes, TicRecord* rec,
                        std::string* text);
// The same for a TIC already open for reading (its sharing lock taken), seen to
// hold `size` bytes; it stays open. False, after the I/O error report, when the
// read fails.
bool ReadOpenTic(File& file, uint64_t size, size_t max_bytes, TicRecord* rec,
                 std::string* text);

// "Path 2:250/100.0 825638400 Fri Mar 1 00:00:00 1996 GMT" for a GMT time.
std::string PathLineText(const FidoAddress& own, const LocalDateTime& gmt);
// "Created by Zelkor v1.0.g2"
std::string CreatedByLine();
// "Seenby " + the written address, at most 30 characters.
std::string SeenbyLine(const FidoAddress& address);

// What one downlink's copy of a TIC says for this system.
struct TicDownlink {
  FidoAddress own_address;                // the AKA that the node's UseAka selects
  std::string tic_pw;                     // the node's TicPw
  std::vector<std::string> seenby_lines;  // "Seenby ..." of every downlink, node order
  FidoAddress address;                    // the downlink's: "To " + this address
  std::vector<FidoAddress> tic_seenby;    // what the inbound TIC's Seenby lines name
  std::optional<uint64_t> file_size;      // the file's: "Size " + this, when known
  // Whether seenby_lines name own_address, when the caller knows it (else they
  // are read for it).
  std::optional<bool> own_in_seenby_lines;
};

// The address at the start of a Path or Seenby value ("2:250/1 1797958599 Tue ...",
// "2:250/1@fidonet"): blanks around it, anything after it and a "@domain" are not
// part of it.
FidoAddress ReadListedAddress(std::string_view value, bool* in_range = nullptr);

// The Seenby lines a downlink's copy gets: this forwarding's, then our own address
// for the downlink when neither they nor the inbound TIC's Seenby lines name it.
std::vector<std::string> SeenbyLinesFor(const TicDownlink& downlink);

// Applies the rewrite rules to every line, handing each output line (without its
// line end) to `put`; stops early when `put` returns false. The lines are read
// whole first (where a missing line goes depends on what follows; forwarded TICs
// are at most 1 MiB), and nothing is put when reading them fails.
void RewriteTicLines(TicLineReader& lines, const TicDownlink& downlink,
                     const std::string& path_line,
                     const std::function<bool(std::string_view)>& put);

enum class TicRewriteResult {
  kOk,
  kInputNotOpened,    // "Unable to Open Tic File"
  kOutputNotCreated,  // "Unable to Create Tic File"
  kOutputExists,      // the output's name is taken (and left alone): draw another
  kReadFailed,        // inbound TIC failed part way: report as not opened
  kWriteFailed,       // output failed part way (disk full): report as not created
};

// Writes the copy of the TIC at `in_path` for one downlink to a new file
// `out_path`, with a Path line stamped now in GMT (local time +
// `gmt_offset_hours`). On any failure after the output was created, the partial
// output is deleted.
TicRewriteResult RewriteTic(const std::string& in_path, const std::string& out_path,
                            const TicDownlink& downlink, int gmt_offset_hours);
// The same from the TIC's bytes in memory (kInputNotOpened never comes).
TicRewriteResult RewriteTicText(std::string_view in_bytes, const std::string& out_path,
                                const TicDownlink& downlink, int gmt_offset_hours);

// The lines of a hatched TIC, placeholders included, for the hatch program to
// write (each then ends in CR LF).
struct HatchTicFields {
  std::string area, file, crc, desc;
  FidoAddress origin;
  std::string replaces, magic;  // lines only when not empty
};
std::vector<std::string> HatchedTicLines(const HatchTicFields& f);

// Writes `lines`, each ended in CR LF, to a new file at `path`; a DOS code (0 ok).
// A file that fails part way is deleted.
int WriteTicFile(const std::string& path, const std::vector<std::string>& lines);

}  // namespace zk
