// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

// The activity log and ERROR.LOG.
//
// Zelkor and ZkHatch keep a plain-text activity log (the configuration's LogFile).
// Several programs and BBS nodes share one log: it stays open for appending from
// the first entry to CloseLog (O_APPEND, so every entry lands whole at the end
// whoever else writes), and each entry is one write under the deny-none sharing
// lock taken for that write alone, so an exclusive holder still keeps us out
// entry by entry. A log that another program renamed, removed or replaced (a
// rotation) is opened again by its name before the next entry, which so lands in
// the file under the log's name, as when every entry opened it. A logging failure never stops a run; an entry that cannot be
// written is dropped. Lines end in CR LF; text is CP437.
// Failures before the activity log can be used go to ERROR.LOG in the home
// directory. The log path and its open file are the one piece of state here:
// bound once per run by OpenLog, closed by CloseLog.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace zk {

// Binds the log to `path`, creates it when missing, and writes the run block
// header: 75 dashes, "Start Time: ", "Version   : ", "Parameters:" with each
// parameter as typed, an empty line. False when creating or opening failed.
bool OpenLog(const std::string& path, std::string_view version,
             const std::vector<std::string>& parameters);

void LogLine(std::string_view text);              // "   " + text
void LogIoError(int code, std::string_view file_name);  // the three "   ! " lines
void LogRunErrorDesc(int code);                   // "   % Error Desc     : ..."
void CloseLog();                                  // empty line + "End Time: ..."

// Between BeginLogBatch and the matching EndLogBatch (batches nest) the entries are
// gathered and written at the outermost end in one write under one sharing lock:
// for the lines of one piece of work (a TIC). CloseLog and OpenLog write what is
// gathered first, so an exit inside a batch keeps its lines and their order.
void BeginLogBatch();
void EndLogBatch();
class LogBatch {
 public:
  LogBatch() { BeginLogBatch(); }
  ~LogBatch() { EndLogBatch(); }
  LogBatch(const LogBatch&) = delete;
  LogBatch& operator=(const LogBatch&) = delete;
};

// Appends one three-line entry to an ERROR.LOG; silently dropped on failure.
void WriteErrorLog(const std::string& error_log_path, std::string_view program_path,
                   std::string_view message);

std::string ErrorDescription(int code);
std::string TwoDigits(int number);
// "08:05:09  on  Tues Jan 3 1995"
std::string LogTimeStamp(const LocalDateTime& t);
// The other way, for readers of the log; false for any other text.
bool ReadLogTimeStamp(std::string_view text, LocalDateTime* t);

}  // namespace zk
