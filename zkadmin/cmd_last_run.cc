// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

// zkadmin last-run HOME [--json]: what the last run of each program did (for the
// processor, the last run of each command line), read from
// the activity log (LogFile): when it started, how long it took, its error level,
// its counts and every "! " (error or rejection) and "% " (run-time error) line.
//
// Runs are the log's blocks: a line of 75 dashes, "Start Time: ", "Version   : ",
// "Parameters:", the entries, "End Time: ". A run that was killed has no End Time:
// it ends where the next block starts. Several programs share one log; a block is
// the processor's unless it says "* ZkHatch is Active" or ends as ZkHatch's.
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/datetime.h"
#include "core/log.h"
#include "core/text.h"
#include "platform/cp437.h"
#include "platform/dir.h"
#include "platform/dos_error.h"
#include "platform/file.h"
#include "zkadmin/args.h"
#include "zkadmin/commands.h"
#include "zkadmin/installation.h"
#include "zkadmin/json.h"

namespace zk::admin {
namespace {

constexpr std::string_view kRunSeparator =
    "---------------------------------------------------------------------------";

struct Run {
  std::string program = "Zelkor";
  std::string parameters;  // as the log has them
  std::string start_text, end_text;
  LocalDateTime start, end;
  bool has_start = false, has_end = false;
  int error_level = -1;  // -1: no exit line
  int tic_files = 0, tossed = 0, bad = 0, left = 0, forwarded = 0;
  int requests_answered = 0, notify_sent = 0;
  std::vector<std::string> errors;  // "! " and "% " entries, CP437
};

// The log's lines, line ends (CR LF, LF, CR) taken off; a Ctrl-Z ends the text.
std::vector<std::string_view> LogLines(std::string_view text) {
  if (size_t eof = text.find('\x1a'); eof != std::string_view::npos) text = text.substr(0, eof);
  std::vector<std::string_view> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

void CountEntry(std::string_view entry, Run* run) {
  // Some entries hold a blank of their own before the marker ("    * Current Tic File").
  while (!entry.empty() && entry[0] == ' ') entry.remove_prefix(1);
  if (entry.starts_with("! ") || entry.starts_with("% ")) {
    run->errors.emplace_back(entry);
    return;
  }
  if (entry.starts_with("* Current Tic File: ")) ++run->tic_files;
  else if (entry.starts_with("* File and Tic file Successfully moved to BadTic") ||
           entry.starts_with("* File and Tic file already in BadTic")) ++run->bad;
  else if (entry == "* Leaving file in Inbound Directory") ++run->left;
  else if (entry.starts_with("* File forwarded to '")) ++run->forwarded;
  else if (entry == "* Message Sent to downlink") ++run->requests_answered;
  else if (entry == "* Notify Message Sent to downlink") ++run->notify_sent;
  else if (entry == "* ZkHatch is Active") run->program = "ZkHatch";
  else if (size_t at = entry.find(" Exited with ErrorLevel #"); at != std::string_view::npos &&
                                                               entry.starts_with("* ")) {
    run->program = std::string(entry.substr(2, at - 2));
    run->error_level = std::atoi(std::string(entry.substr(at + 25)).c_str());
  }
}

std::vector<Run> ReadRuns(std::string_view log) {
  std::vector<Run> runs;
  for (std::string_view line : LogLines(log)) {
    if (line == kRunSeparator) {
      runs.emplace_back();
      continue;
    }
    if (runs.empty()) continue;  // before the first block: not ours to read
    Run& run = runs.back();
    if (line.starts_with("Start Time: ") && !run.has_start) {
      run.start_text = line.substr(12);
      run.has_start = ReadLogTimeStamp(run.start_text, &run.start);
    } else if (line.starts_with("Parameters:") && run.parameters.empty()) {
      run.parameters = TrimBlanks(std::string(line.substr(11)));
    } else if (line.starts_with("End Time: ")) {
      run.end_text = line.substr(10);
      run.has_end = ReadLogTimeStamp(run.end_text, &run.end);
    } else if (line.starts_with("   ")) {
      CountEntry(line.substr(3), &run);
    }
  }
  return runs;
}

int64_t Seconds(const LocalDateTime& t) {
  return int64_t{DayNumber(t.day, t.month, t.year)} * 86400 + t.hour * 3600 + t.minute * 60 +
         t.second;
}

// "YYYY-MM-DD HH:MM:SS"
std::string IsoText(const LocalDateTime& t) {
  DateTimeStamp s;
  s.day = static_cast<uint16_t>(DayNumber(t.day, t.month, t.year));
  s.seconds = SecondsOfDay(t.hour, t.minute, t.second);
  return StampText(s);
}

// The hatch program is one kind whatever it hatched; the processor's runs are told
// apart by their command words (a FILE run every quarter hour and a weekly NOTIFY).
std::string RunKind(const Run& r) {
  return r.program == "Zelkor" ? r.program + " " + UpCaseText(r.parameters) : r.program;
}

int Tossed(const Run& r) { return r.tic_files - r.bad - r.left; }

std::string RunText(const Run& r) {
  std::string text = r.program + (r.parameters.empty() ? "" : " " + r.parameters) + ": ";
  text += r.has_start ? IsoText(r.start) : "no start time";
  if (r.has_start && r.has_end)
    text += ", " + std::to_string(Seconds(r.end) - Seconds(r.start)) + " s";
  else
    text += ", did not end (no End Time)";
  if (r.error_level >= 0) text += ", error level " + std::to_string(r.error_level);
  text += "\n  TIC files " + std::to_string(r.tic_files) + ", tossed " +
          std::to_string(Tossed(r)) + ", bad " + std::to_string(r.bad) +
          ", left in inbound " + std::to_string(r.left) + ", forwarded " +
          std::to_string(r.forwarded) + ", requests answered " +
          std::to_string(r.requests_answered) + ", notify messages " +
          std::to_string(r.notify_sent) + "\n";
  for (const std::string& e : r.errors) text += "  " + Cp437ToUtf8(e) + "\n";
  return text;
}

std::string RunJson(const Run& r) {
  JsonLine j;
  j.Text("program", r.program).Text("parameters", r.parameters);
  if (r.has_start) j.Text("start", IsoText(r.start)); else j.Raw("start", "null");
  if (r.has_end) j.Text("end", IsoText(r.end)); else j.Raw("end", "null");
  if (r.has_start && r.has_end) j.Number("seconds", Seconds(r.end) - Seconds(r.start));
  else j.Raw("seconds", "null");
  if (r.error_level >= 0) j.Number("error_level", r.error_level); else j.Raw("error_level", "null");
  return j.Number("tic_files", r.tic_files)
      .Number("tossed", Tossed(r))
      .Number("bad", r.bad)
      .Number("left_in_inbound", r.left)
      .Number("forwarded", r.forwarded)
      .Number("requests_answered", r.requests_answered)
      .Number("notify_sent", r.notify_sent)
      .Texts("errors", r.errors)
      .str();
}

}  // namespace

int CmdLastRun(const Args& args) {
  ParsedArgs parsed;
  std::string error;
  std::vector<std::string> words;
  bool json = false;
  for (const std::string& a : args) {
    if (a == "--json") json = true;
    else words.push_back(a);
  }
  if (!ParseArgs(words, {}, &parsed, &error)) return CommandError(error);
  if (parsed.positional.size() != 1) return CommandError("usage: zkadmin last-run HOME [--json]");
  Installation inst;
  int rc = 0;
  if (!OpenInstallation(parsed.positional[0], false, &inst, &rc)) return rc;
  if (inst.config.LogFile.empty()) return CommandError("LogFile is not set");
  const std::string path = ResolvePath(inst.config.LogFile);
  std::string log;
  if (!PathExists(path)) {
    if (!json) std::cout << "no runs in " << inst.config.LogFile << " yet\n";
    return 0;
  }
  if (ReadWholeFile(path, &log) != kDosOk) return CommandError("cannot read " + path);
  // The last run of each kind, in the order of the log.
  std::vector<Run> runs = ReadRuns(log), last;
  for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
    bool seen = false;
    for (const Run& r : last) seen = seen || RunKind(r) == RunKind(*it);
    if (!seen) last.insert(last.begin(), *it);
  }
  std::string out;
  for (const Run& r : last) out += json ? RunJson(r) + "\n" : RunText(r);
  if (last.empty() && !json) out = "no runs in " + inst.config.LogFile + " yet\n";
  std::cout << out;
  return 0;
}

}  // namespace zk::admin
