// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

// Text helpers shared by every program: country upper case (CP437), filling and
// trimming, number and path forms, bit sets.
//
// Stored text is 8-bit code page 437; std::string holds those bytes unchanged.
// Upper-casing uses the default CP437 country table (there is no DOS country
// service on Linux; LoadCountryCase keeps the table).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zk {

void LoadCountryCase();  // keeps the default table; a start-up step of every program

unsigned char UpCaseChar(unsigned char c);
std::string UpCaseText(std::string_view text);
// "a" to "z" upper-cased, every other byte as it is: for names typed on a Linux
// command line (UTF-8), whose bytes 0x80 and above are not CP437 letters.
std::string UpCaseAsciiLetters(std::string_view text);
// Compares without regard to case (through UpCaseChar).
bool SameTextNoCase(std::string_view a, std::string_view b);

std::string TrimBlanks(std::string_view text);        // drops codes <= 32 at both ends
// The text fit for one line of a list: every control code (below 32, and 127)
// becomes a blank.
std::string BlankControls(std::string_view text);
std::string PadRight(std::string_view text, size_t width);  // blanks up to width
std::string DecimalText(int32_t value);
std::string AddBackslash(std::string_view path);  // appends "/" unless it ends in one
std::string ExtensionOf(std::string_view name);   // from the first "." on, or empty
bool SameBytes(const void* a, const void* b, size_t count);

inline void SetBits(uint16_t& set, uint16_t mask) { set |= mask; }
inline void ClearBits(uint16_t& set, uint16_t mask) { set &= static_cast<uint16_t>(~mask); }
inline bool BitsSet(uint16_t set, uint16_t mask) { return (set & mask) == mask; }

}  // namespace zk
