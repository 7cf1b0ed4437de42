// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "fido/tic.h"

#include <algorithm>
#include <charconv>

#include "core/log.h"
#include "core/text.h"
#include "fido/fido_time.h"
#include "platform/dos_error.h"
#include "platform/paths.h"

namespace zk {

// File names are kept one character longer than a name may be (kTicNameMax).
const TicKeyword kTicKeywords[12] = {
    {"AREA ", 5, 6, 80},     {"FILE ", 5, 6, kTicNameMax + 1},
    {"DESC ", 5, 6, 80},     {"CRC ", 4, 5, 80},
    {"REPLACES ", 9, 10, 80}, {"ORIGIN ", 7, 8, 0},
    {"FROM", 4, 6, 0},       {"PW ", 3, 4, 80},
    {"CREATED ", 8, 9, 80},  {"MAGIC ", 6, 7, 80},
    {"LFILE ", 6, 7, kTicNameMax + 1}, {"FULLNAME ", 9, 10, kTicNameMax + 1},
};

namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr size_t kAddressPartDigits = 6;
constexpr size_t kOutputFlushSize = 64 * 1024;

// The line's first `n` characters, in upper case, equal `keyword` (n long).
bool StartsWithKeyword(std::string_view line, std::string_view keyword) {
  if (line.size() < keyword.size()) return false;
  for (size_t i = 0; i < keyword.size(); ++i)
    if (UpCaseChar(static_cast<unsigned char>(line[i])) !=
        static_cast<unsigned char>(keyword[i]))
      return false;
  return true;
}

constexpr size_t kSeenbyKeywordLength = 6;  // "Seenby"

constexpr size_t kSizeValueMax = 80;

// A line of `keyword` ("TO", "SIZE"), in any case, alone or followed by a blank
// and its value.
bool IsKeywordLine(std::string_view line, std::string_view keyword) {
  return StartsWithKeyword(line, keyword) &&
         (line.size() == keyword.size() || line[keyword.size()] == ' ' ||
          line[keyword.size()] == '\t');
}

// One address part: its first 6 characters, leading blanks skipped, as a
// decimal number that fits 16 bits; anything else is 0. A number beyond 16 bits
// clears `in_range`: read as 0 it would name another node.
uint16_t AddressPart(std::string_view text, bool* in_range) {
  text = text.substr(0, kAddressPartDigits);
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i == text.size()) return 0;
  uint32_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    value = value * 10 + static_cast<uint32_t>(text[i] - '0');
  }
  if (value > 0xFFFF) {
    *in_range = false;
    return 0;
  }
  return static_cast<uint16_t>(value);
}

std::string* TextField(TicRecord* rec, size_t row) {
  switch (row) {
    case 0:
      return &rec->Area;
    case 1:
      return &rec->File;
    case 2:
      return &rec->Desc;
    case 3:
      return &rec->Crc;
    case 4:
      return &rec->Replaces;
    case 7:
      return &rec->Pw;
    case 8:
      return &rec->Created;
    case 9:
      return &rec->Magic;
    case 10:
    case 11:
      return &rec->LongName;
    default:
      return nullptr;
  }
}

void StoreKeywordLine(std::string_view line, TicRecord* rec) {
  if (line.empty()) return;
  // Rows whose keyword starts with another letter are passed over unread.
  const unsigned char first = UpCaseChar(static_cast<unsigned char>(line[0]));
  for (size_t row = 0; row < std::size(kTicKeywords); ++row) {
    const TicKeyword& k = kTicKeywords[row];
    if (static_cast<unsigned char>(k.keyword[0]) != first ||
        !StartsWithKeyword(line, std::string_view(k.keyword, k.compare_length)))
      continue;
    std::string_view value = line.size() >= k.value_column
                                 ? line.substr(k.value_column - 1)
                                 : std::string_view();
    if (k.kept_length == 0) {
      bool in_range = true;
      FidoAddress a = ReadTicAddress(TrimBlanks(value), &in_range);
      (row == 5 ? rec->Origin : rec->From) = a;
      if (!in_range) rec->AddressOutOfRange = true;
    } else {
      *TextField(rec, row) = std::string(value.substr(0, k.kept_length));
    }
  }
}

// Collects output lines and writes them to the file in large pieces.
class TicWriter {
 public:
  explicit TicWriter(File* file) : file_(file) {}
  bool Put(std::string_view line) {
    pending_.append(line);
    pending_.append(kLineEnd);
    return pending_.size() < kOutputFlushSize || Flush();
  }
  bool Flush() {
    if (error_ == 0 && !pending_.empty())
      error_ = file_->Write(pending_.data(), pending_.size());
    pending_.clear();
    return error_ == 0;
  }
  int error() const { return error_; }

 private:
  File* file_;
  std::string pending_;
  int error_ = 0;
};

}  // namespace

FidoAddress ReadTicAddress(std::string_view text, bool* in_range) {
  text = WithoutDomain(text);
  bool ignored = true;
  if (!in_range) in_range = &ignored;
  FidoAddress a;
  size_t part_start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    std::string_view part = text.substr(part_start, i - part_start);
    switch (text[i]) {
      case ':':
        a.zone = AddressPart(part, in_range);
        break;
      case '/':
        a.net = AddressPart(part, in_range);
        break;
      case '.':
        a.node = AddressPart(part, in_range);
        a.point = AddressPart(text.substr(i + 1), in_range);
        return a;
      default:
        continue;
    }
    part_start = i + 1;
  }
  a.node = AddressPart(text.substr(part_start), in_range);
  return a;
}

std::string TicFileNameFault(std::string_view name) {
  if (name.size() > kTicNameMax) return "is longer than 255 characters";
  for (char c : name)
    if (static_cast<unsigned char>(c) < 32 || c == 127) return "holds control characters";
  if (name == "." || name == ".." || name.find_first_of("/\\:") != std::string_view::npos)
    return "is not a plain file name";
  return "";
}

void ParseTicLines(TicLineReader& lines, TicRecord* rec) {
  std::string line;
  while (lines.Next(&line)) {
    if (StartsWithKeyword(line, "PATH "))
      rec->PathAddresses.push_back(ReadListedAddress(std::string_view(line).substr(5)));
    else if (IsKeywordLine(line, "SIZE"))
      rec->Size = TrimBlanks(std::string_view(line).substr(4)).substr(0, kSizeValueMax);
    else
      StoreKeywordLine(line, rec);
  }
}

std::optional<uint64_t> ReadSizeValue(std::string_view size_value) {
  uint64_t value = 0;
  const char* end = size_value.data() + size_value.size();
  auto [ptr, ec] = std::from_chars(size_value.data(), end, value);
  if (size_value.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

bool SizeValueMatches(std::string_view size_value, uint64_t size) {
  return ReadSizeValue(size_value) == size;
}

void ParseTicText(std::string_view bytes, TicRecord* rec) {
  *rec = TicRecord();
  TicLineReader lines(bytes);
  ParseTicLines(lines, rec);
}

bool ReadTic(const std::string& path, TicRecord* rec) {
  *rec = TicRecord();
  rec->TicName = FileNamePart(path);
  File file;
  if (int err = file.Open(path, ShareMode::kReadOnly)) {
    LogIoError(err, path);
    return false;
  }
  TicLineReader lines(&file);
  ParseTicLines(lines, rec);
  if (lines.error()) LogIoError(lines.error(), path);
  if (int err = file.Close()) LogIoError(err, path);
  return true;
}

bool ReadTicKeepingText(const std::string& path, size_t max_bytes, TicRecord* rec,
                        std::string* text) {
  text->clear();
  File file;
  if (int err = file.Open(path, ShareMode::kReadOnly)) {
    *rec = TicRecord();
    rec->TicName = FileNamePart(path);
    LogIoError(err, path);
    return false;
  }
  text->resize(max_bytes + 1);
  size_t got = 0;
  int err = file.Read(text->data(), text->size(), &got);
  text->resize(got);
  if (err != kDosOk || got > max_bytes) {
    text->clear();
    file.Close();
    return ReadTic(path, rec);
  }
  ParseTicText(*text, rec);
  rec->TicName = FileNamePart(path);
  if (int cerr = file.Close()) LogIoError(cerr, path);
  return true;
}

bool ReadOpenTic(File& file, uint64_t size, size_t max_bytes, TicRecord* rec,
                 std::string* text) {
  *rec = TicRecord();
  rec->TicName = FileNamePart(file.path());
  // Room for the size seen and one byte more, grown if the TIC grew meanwhile; a
  // read that stops short at the size seen is the end of the file.
  const size_t most = max_bytes + 1;
  text->resize(static_cast<size_t>(std::min<uint64_t>(most, size + 1)));
  size_t total = 0;
  while (true) {
    size_t got = 0;
    if (int err = file.ReadOnce(total, text->data() + total, text->size() - total, &got)) {
      text->clear();
      LogIoError(err, file.path());
      return false;
    }
    total += got;
    if (got == 0 || (total < text->size() && total >= size)) break;
    if (total == text->size()) {
      if (total == most) break;
      text->resize(std::min(most, total * 4));
    }
  }
  if (total > max_bytes) {
    // It grew past what is kept: read as ReadTic reads it.
    text->clear();
    if (int err = file.Seek(0)) {
      LogIoError(err, file.path());
      return false;
    }
    TicLineReader lines(&file);
    ParseTicLines(lines, rec);
    rec->TicName = FileNamePart(file.path());
    if (lines.error()) LogIoError(lines.error(), file.path());
    return true;
  }
  text->resize(total);
  ParseTicText(*text, rec);
  rec->TicName = FileNamePart(file.path());
  return true;
}

std::string PathLineText(const FidoAddress& own, const LocalDateTime& gmt) {
  uint32_t seconds =
      SecondsSince1970(gmt.year, gmt.month, gmt.day, gmt.hour, gmt.minute, gmt.second);
  const char* weekday = kPathWeekdayNames[((gmt.weekday % 7) + 7) % 7];
  const char* month =
      kFidoMonthNames[(gmt.month >= 1 && gmt.month <= 12) ? gmt.month - 1 : 0];
  return "Path " + AddressText(own) + " " + std::to_string(seconds) + " " + weekday +
         " " + month + " " + std::to_string(gmt.day) + " " + TwoDigits(gmt.hour) + ":" +
         TwoDigits(gmt.minute) + ":" + TwoDigits(gmt.second) + " " +
         std::to_string(gmt.year) + " GMT";
}

std::string CreatedByLine() {
  return std::string("Created by ") + kProgramName + " v" + kProgramVersion;
}

std::string SeenbyLine(const FidoAddress& address) {
  return ("Seenby " + AddressText(address)).substr(0, kSeenbyLineMax);
}

FidoAddress ReadListedAddress(std::string_view value, bool* in_range) {
  std::string text = TrimBlanks(value);
  return ReadTicAddress(std::string_view(text).substr(0, text.find_first_of(" \t")),
                        in_range);
}

namespace {

// True when the downlink's copy names our own address in a Seenby line of its own:
// neither the forwarding's lines nor the inbound TIC's name it.
bool AddsOwnSeenby(const TicDownlink& downlink) {
  const FidoAddress& own = downlink.own_address;
  if (std::find(downlink.tic_seenby.begin(), downlink.tic_seenby.end(), own) !=
      downlink.tic_seenby.end())
    return false;
  if (downlink.own_in_seenby_lines) return !*downlink.own_in_seenby_lines;
  for (const std::string& line : downlink.seenby_lines)
    if (ReadListedAddress(std::string_view(line).substr(
            std::min(line.size(), kSeenbyKeywordLength))) == own)
      return false;
  return true;
}

}  // namespace

std::vector<std::string> SeenbyLinesFor(const TicDownlink& downlink) {
  std::vector<std::string> lines = downlink.seenby_lines;
  if (AddsOwnSeenby(downlink)) lines.push_back(SeenbyLine(downlink.own_address));
  return lines;
}

void RewriteTicLines(TicLineReader& lines, const TicDownlink& downlink,
                     const std::string& path_line,
                     const std::function<bool(std::string_view)>& put) {
  // Read whole first (a forwarded TIC is small): where the lines the TIC lacks go
  // depends on what comes later in it.
  std::vector<std::string> in;
  bool has_to = false, has_size = false;
  for (std::string line; lines.Next(&line);) {
    has_to = has_to || IsKeywordLine(line, "TO");
    has_size = has_size || IsKeywordLine(line, "SIZE");
    in.push_back(std::move(line));
  }
  if (lines.error()) return;
  const bool own_seenby = AddsOwnSeenby(downlink);
  auto put_seenby = [&] {
    for (const std::string& s : downlink.seenby_lines)
      if (!put(s)) return false;
    return !own_seenby || put(SeenbyLine(downlink.own_address));
  };
  bool path_put = false, seenby_met = false, pw_met = false;
  // Our Path line goes in front of the first Path line, or of the first Seenby
  // line of a TIC without Path lines, or at the end; a To and a Size line that the
  // TIC lacks go in front of it.
  auto put_path = [&] {
    path_put = true;
    return (has_to || put("To " + AddressText(downlink.address))) &&
           (has_size || !downlink.file_size ||
            put("Size " + std::to_string(*downlink.file_size))) &&
           put(path_line);
  };
  for (const std::string& line : in) {
    bool ok = true;
    if (StartsWithKeyword(line, "FROM")) {
      ok = put("From " + AddressText(downlink.own_address));
    } else if (StartsWithKeyword(line, "CREATED")) {
      ok = put(CreatedByLine());
    } else if (StartsWithKeyword(line, "PW")) {
      pw_met = true;
      ok = put("Pw " + downlink.tic_pw);
    } else if (IsKeywordLine(line, "TO")) {
      ok = put("To " + AddressText(downlink.address));
    } else if (!path_put && StartsWithKeyword(line, "PATH")) {
      ok = put_path() && (line == "PATH HATCH_TMP" || put(line));
    } else if (!seenby_met && StartsWithKeyword(line, "SEENBY")) {
      seenby_met = true;
      ok = (path_put || put_path()) && put_seenby() && put(line);
    } else {
      ok = put(line);
    }
    if (!ok) return;
  }
  if (!path_put && !put_path()) return;
  if (!seenby_met && !put_seenby()) return;
  if (!pw_met && !downlink.tic_pw.empty()) put("Pw " + downlink.tic_pw);
}

namespace {

// Writes the rewrite of `lines` to a new `out_path`; the partial output is deleted
// on failure.
TicRewriteResult WriteRewrittenTic(TicLineReader& lines, const std::string& out_path,
                                   const TicDownlink& downlink, int gmt_offset_hours) {
  // The file is the forwarding's alone until a message names it: no other program
  // opens it before it is whole and closed.
  File out;
  if (int err = out.CreateNew(out_path))
    return err == kDosFileExists ? TicRewriteResult::kOutputExists
                                 : TicRewriteResult::kOutputNotCreated;

  std::string path_line = PathLineText(downlink.own_address, GmtNow(gmt_offset_hours));
  TicWriter writer(&out);
  RewriteTicLines(lines, downlink, path_line,
                  [&](std::string_view line) { return writer.Put(line); });
  writer.Flush();
  TicRewriteResult result = TicRewriteResult::kOk;
  if (lines.error()) result = TicRewriteResult::kReadFailed;
  if (writer.error() || out.Close()) result = TicRewriteResult::kWriteFailed;
  if (result != TicRewriteResult::kOk) {
    out.Close();
    DeleteFile(out_path);
  }
  return result;
}

}  // namespace

TicRewriteResult RewriteTic(const std::string& in_path, const std::string& out_path,
                            const TicDownlink& downlink, int gmt_offset_hours) {
  File in;
  if (in.Open(in_path, ShareMode::kReadOnly)) return TicRewriteResult::kInputNotOpened;
  TicLineReader lines(&in);
  return WriteRewrittenTic(lines, out_path, downlink, gmt_offset_hours);
}

TicRewriteResult RewriteTicText(std::string_view in_bytes, const std::string& out_path,
                                const TicDownlink& downlink, int gmt_offset_hours) {
  TicLineReader lines(in_bytes);
  return WriteRewrittenTic(lines, out_path, downlink, gmt_offset_hours);
}

std::vector<std::string> HatchedTicLines(const HatchTicFields& f) {
  std::vector<std::string> lines = {
      "Area " + UpCaseText(TrimBlanks(f.area)),
      // The name as typed on a Linux command line: ASCII letters upper-cased, the
      // other bytes (UTF-8) kept.
      "File " + UpCaseAsciiLetters(TrimBlanks(f.file)),
      "Crc " + f.crc,
      "Desc " + TrimBlanks(f.desc),
      "Origin " + AddressText(f.origin),
      "FROM HATCH_TMP",
  };
  if (!f.replaces.empty()) lines.push_back("Replaces " + f.replaces);
  if (!f.magic.empty()) lines.push_back("Magic " + f.magic);
  lines.push_back("CREATED HATCH_TMP");
  lines.push_back("PATH HATCH_TMP");
  lines.push_back(SeenbyLine(f.origin));
  lines.push_back("PW");
  return lines;
}

int WriteTicFile(const std::string& path, const std::vector<std::string>& lines) {
  File out;
  if (int err = out.Create(path, ShareMode::kExclusive)) return err;
  TicWriter writer(&out);
  for (const std::string& line : lines) writer.Put(line);
  writer.Flush();
  int err = writer.error();
  if (int close_err = out.Close(); err == 0) err = close_err;
  if (err) DeleteFile(path);
  return err;
}

}  // namespace zk
