// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "core/log.h"

#include <algorithm>
#include <array>

#include "platform/change_watch.h"
#include "platform/dir.h"
#include "platform/dos_error.h"
#include "platform/file.h"

namespace zk {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kEntryIndent = "   ";
constexpr size_t kRunBlockDashes = 75;

constexpr std::array<std::string_view, 7> kDayNames = {"Sun",  "Mon", "Tues", "Wed",
                                                       "Thur", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> kMonthNames = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Spt", "Oct", "Nov", "Dec"};

// The activity log of this run, bound by OpenLog, and the file kept open on it for
// appending from the first entry to CloseLog.
std::string log_path;
File log_file;
// Whether another program renamed, removed or replaced the log since it was opened
// (a rotation): the next entry then opens the name again.
FileWatch log_name;
bool log_followed = false;  // the watch follows the open file
// The entries of an open batch (BeginLogBatch), not yet written.
int batch_depth = 0;
std::string batch_lines;
constexpr size_t kMaxBatchBytes = 64 * 1024;

std::string Line(std::string_view text) {
  std::string out(text);
  out += kLineEnd;
  return out;
}

std::string Entry(std::string_view text) {
  std::string out(kEntryIndent);
  out += text;
  out += kLineEnd;
  return out;
}

std::string NowText() { return LogTimeStamp(LocalNow()); }

// Appends `lines` within one open of an existing file (deny-none, so several
// programs and nodes can share it). False when the file could not be opened or
// written; the caller drops the entry.
bool AppendLines(const std::string& path, const std::string& lines) {
  if (path.empty()) return false;
  File f;
  if (f.Open(path, ShareMode::kDenyNone) != kDosOk) return false;
  bool ok = f.Append(lines.data(), lines.size()) == kDosOk;
  return f.Close() == kDosOk && ok;
}

// Creates a missing file and writes `lines` into it. An existing file is never
// truncated: when another program created it meanwhile, the lines are appended.
// Returns the DOS code of the create.
int CreateWithLines(const std::string& path, const std::string& lines) {
  File f;
  int err = f.Create(path, ShareMode::kDenyNone, /*exclusive=*/true);
  if (err == kDosFileExists) return AppendLines(path, lines) ? kDosOk : kDosAccessDenied;
  if (err != kDosOk) return err;
  int werr = f.Write(lines.data(), lines.size());
  int cerr = f.Close();
  return werr != kDosOk ? werr : cerr;
}

// Appends `lines` to the activity log in one write, opening it for appending when
// it is not open yet; the sharing lock is taken for the write alone, so the log is
// as shared as when it was opened for every entry.
bool WriteToLog(const std::string& lines) {
  if (log_path.empty()) return false;
  if (log_file.IsOpen() && (!log_followed || log_name.ChangedNow())) log_file.Close();
  if (!log_file.IsOpen()) {
    if (log_file.OpenAppend(log_path) != kDosOk) return false;
    log_followed = FollowOpenFileByName(&log_name, log_path, log_file.fd());
  }
  return log_file.AppendShared(lines.data(), lines.size()) == kDosOk;
}

void WriteBatch() {
  if (batch_lines.empty()) return;
  WriteToLog(batch_lines);
  batch_lines.clear();
}

bool AppendToLog(const std::string& lines) {
  if (batch_depth == 0) return WriteToLog(lines);
  if (log_path.empty()) return false;
  batch_lines += lines;
  if (batch_lines.size() >= kMaxBatchBytes) WriteBatch();
  return true;
}

bool IsOrdinaryFile(const std::string& path) {
  return PathExists(path) && !IsDirectory(path);
}

}  // namespace

std::string TwoDigits(int number) {
  std::string text = std::to_string(number);
  if (text.size() == 1) text.insert(0, "0");
  return text;
}

std::string LogTimeStamp(const LocalDateTime& t) {
  std::string out =
      TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second);
  out += "  on  ";
  out += kDayNames[static_cast<size_t>(t.weekday) % kDayNames.size()];
  out += ' ';
  out += kMonthNames[static_cast<size_t>(t.month - 1) % kMonthNames.size()];
  out += ' ' + std::to_string(t.day) + ' ' + std::to_string(t.year);
  return out;
}

bool ReadLogTimeStamp(std::string_view text, LocalDateTime* t) {
  // "HH:MM:SS  on  Day Mon D YYYY"
  constexpr std::string_view kOn = "  on  ";
  if (text.size() < 8 + kOn.size() || text.substr(8, kOn.size()) != kOn) return false;
  auto number = [](std::string_view digits, int* out) {
    if (digits.empty() || digits.size() > 4) return false;
    int v = 0;
    for (char ch : digits) {
      if (ch < '0' || ch > '9') return false;
      v = v * 10 + (ch - '0');
    }
    *out = v;
    return true;
  };
  LocalDateTime r;
  if (text[2] != ':' || text[5] != ':' || !number(text.substr(0, 2), &r.hour) ||
      !number(text.substr(3, 2), &r.minute) || !number(text.substr(6, 2), &r.second))
    return false;
  std::string_view rest = text.substr(8 + kOn.size());
  std::vector<std::string_view> words;
  for (size_t at = 0; at <= rest.size();) {
    size_t blank = rest.find(' ', at);
    if (blank == std::string_view::npos) blank = rest.size();
    words.push_back(rest.substr(at, blank - at));
    at = blank + 1;
  }
  if (words.size() != 4) return false;
  auto day = std::find(kDayNames.begin(), kDayNames.end(), words[0]);
  auto month = std::find(kMonthNames.begin(), kMonthNames.end(), words[1]);
  if (day == kDayNames.end() || month == kMonthNames.end() || !number(words[2], &r.day) ||
      !number(words[3], &r.year) || r.hour > 23 || r.minute > 59 || r.second > 59 ||
      r.day < 1 || r.day > 31)
    return false;
  r.weekday = static_cast<int>(day - kDayNames.begin());
  r.month = static_cast<int>(month - kMonthNames.begin()) + 1;
  *t = r;
  return true;
}

bool OpenLog(const std::string& path, std::string_view version,
             const std::vector<std::string>& parameters) {
  // A path with a NUL byte (a damaged configuration) would open a shorter name.
  WriteBatch();
  log_file.Close();
  log_name.Stop();
  if (path.empty() || path.find('\0') != std::string::npos) {
    log_path.clear();
    return false;
  }
  log_path = ResolvePath(path);
  std::string header = Line(std::string(kRunBlockDashes, '-'));
  header += Line("Start Time: " + NowText());
  header += Line("Version   : " + std::string(version));
  std::string params = "Parameters:";
  for (const std::string& p : parameters) params += " " + p;
  header += Line(params);
  header += Line("");

  if (!IsOrdinaryFile(log_path)) return CreateWithLines(log_path, header) == kDosOk;
  // An existing log that another program holds locked or that is read-only still
  // lets the run go on; only its entries are missing. Any other failure to open
  // it (a damaged path, no such directory) is a failed open.
  File f;
  int err = f.Open(log_path, ShareMode::kDenyNone);
  if (err == kDosAccessDenied) return true;
  if (err != kDosOk) return false;
  bool ok = f.Append(header.data(), header.size()) == kDosOk;
  return f.Close() == kDosOk && ok;
}

void LogLine(std::string_view text) { AppendToLog(Entry(text)); }

void LogIoError(int code, std::string_view file_name) {
  std::string lines = Entry("! IOerror Code : " + std::to_string(code));
  lines += Entry("! Description  : " + ErrorDescription(code));
  lines += Entry("! Problem File : " + std::string(file_name));
  AppendToLog(lines);
}

void LogRunErrorDesc(int code) {
  AppendToLog(Line("   % Error Desc     : " + ErrorDescription(code)));
}

void CloseLog() {
  batch_lines += Line("") + Line("End Time: " + NowText());
  WriteBatch();
  log_file.Close();
  log_name.Stop();
}

void BeginLogBatch() { ++batch_depth; }

void EndLogBatch() {
  if (batch_depth > 0 && --batch_depth == 0) WriteBatch();
}

void WriteErrorLog(const std::string& error_log_path, std::string_view program_path,
                   std::string_view message) {
  std::string lines = Line("--- Error Time: " + NowText());
  lines += Line("       Program: " + std::string(program_path));
  lines += Line("    Error Desc: " + std::string(message));
  std::string path = ResolvePath(error_log_path);
  if (AppendLines(path, lines)) return;
  if (!IsOrdinaryFile(path)) CreateWithLines(path, lines);
}

std::string ErrorDescription(int code) {
  static constexpr std::array<std::string_view, 18> kDosErrors = {
      "Invalid function number",
      "File not found",
      "Path not found",
      "Too many open files",
      "File access denied",
      "Invalid file handle",
      "",
      "",
      "",
      "",
      "",
      "Invalid file access code",
      "",
      "",
      "Invalid drive number",
      "Cannot remove current directory",
      "Cannot rename across drives",
      "No more files"};
  static constexpr std::array<std::string_view, 7> kFileErrors = {
      "Disk read error",       "Disk write error",        "File not assigned",
      "File not open",         "File not open for input", "File not open for output",
      "Invalid numeric format"};
  static constexpr std::array<std::string_view, 13> kCriticalErrors = {
      "Disk is write-protected", "Unknown unit",       "Drive not ready",
      "Unknown command",         "CRC error in data",  "Bad drive request structure leng",
      "Disk seek error",         "Unknown media type", "Sector not found",
      "Printer out of paper",    "Device write fault", "Device read fault",
      "Hardware failure"};
  if (code >= 1 && code <= 18) return std::string(kDosErrors[code - 1]);
  if (code >= 100 && code <= 106) return std::string(kFileErrors[code - 100]);
  if (code >= 150 && code <= 162) return std::string(kCriticalErrors[code - 150]);
  return "Unknown Error";
}

}  // namespace zk
