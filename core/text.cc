// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "core/text.h"

#include <cstring>

namespace zk {
namespace {

// Upper-case forms of 0x80..0xA5 (code page 437), the default country table.
constexpr unsigned char kUpperHigh[38] = {
    128, 154, 69,  65,  142, 65,  143, 128, 69,  69,  69,  73,  73,
    73,  142, 143, 144, 146, 146, 79,  153, 79,  85,  85,  89,  153,
    154, 155, 156, 157, 158, 159, 65,  73,  79,  85,  165, 165};

}  // namespace

void LoadCountryCase() {}

unsigned char UpCaseChar(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  if (c >= 0x80 && c <= 0xA5) return kUpperHigh[c - 0x80];
  return c;
}

std::string UpCaseText(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(UpCaseChar(static_cast<unsigned char>(c)));
  return out;
}

std::string UpCaseAsciiLetters(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool SameTextNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpCaseChar(static_cast<unsigned char>(a[i])) !=
        UpCaseChar(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string TrimBlanks(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32) --e;
  return std::string(text.substr(b, e - b));
}

std::string BlankControls(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
  return out;
}

std::string PadRight(std::string_view text, size_t width) {
  std::string out(text);
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

std::string DecimalText(int32_t value) { return std::to_string(value); }

std::string AddBackslash(std::string_view path) {
  std::string out(path);
  if (out.empty() || out.back() != '/') out += '/';
  return out;
}

std::string ExtensionOf(std::string_view name) {
  size_t dot = name.find('.');
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

bool SameBytes(const void* a, const void* b, size_t count) {
  return count == 0 || std::memcmp(a, b, count) == 0;
}

}  // namespace zk
