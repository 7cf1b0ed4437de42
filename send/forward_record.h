// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

// ForwardRecord: what has been sent of one TIC's forward, kept in WorkDir so that a
// TIC is forwarded at most once.
//
// Forwarding happens before the file is tossed. When a later step fails (a full or
// read-only file area, a damaged file database) or the run is killed, the TIC and
// its file stay inbound and the next run meets them again: without a record it
// would send the file to every downlink a second time. The record names the TIC
// (its path, area, file and CRC, so that a new TIC of the same name is not taken
// for the old one), then for each downlink a line before its messages are written
// and one after, and "done" once every downlink has them:
//
//   ZKFWD 1
//   tic /bbs/inbound/HELLO.TIC
//   area TESTAREA
//   file HELLO.ZIP
//   crc 0A1B2C3D
//   sending 2:250/2.0
//   sent 2:250/2.0
//   done
//
// Lines are appended one write at a time, so a killed run leaves whole lines; the
// record stays open for appending while the TIC's forward goes on. The "sending"
// line is written before the downlink's messages can be seen by anyone, so a run
// killed at any moment leaves either a "sent" line, or a "sending" without it
// (CutShort) for which the next run asks the outbound whether the send is there:
// it is then noted as sent, else it is made. So a downlink gets a file once
// whatever moment a run is killed. The record is removed when the TIC is finished
// (tossed, passed through or moved away). Without a WorkDir nothing is recorded and
// every operation succeeds.
//
// Older records, of "sent" lines alone, read as they always did.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/address.h"
#include "fido/tic_record.h"
#include "platform/file.h"

namespace zk {

class ForwardRecord {
 public:
  // The record of dir + tic.TicName in `work_dir`, as the last run left it; a record
  // of another TIC under the same name counts as none.
  static ForwardRecord Load(const std::string& work_dir, const std::string& dir,
                            const TicRecord& tic);

  bool complete() const { return complete_; }
  // Whether a file may stand at the record's path (Load found one, ours or another
  // TIC's, or could not tell; or one was written since): only then has the TIC's
  // finish a record to remove.
  bool OnDisk() const { return found_ || started_; }
  bool Sent(const FidoAddress& downlink) const;
  // True when a send to `downlink` was begun and never noted as finished.
  bool CutShort(const FidoAddress& downlink) const;

  // Notes that `downlink` is about to get its messages; false (with nothing noted)
  // when the record cannot be written: nothing may then be sent to it.
  bool MarkSending(const FidoAddress& downlink);
  // Takes the last MarkSending back (its send was taken back): the record is cut to
  // where it was before it, which needs no room on the disk.
  void WithdrawSending();
  // Notes that `downlink` has its messages; false (with nothing noted) when the
  // record cannot be written.
  bool MarkSent(const FidoAddress& downlink);
  // Notes that every downlink has its messages.
  bool MarkComplete();

 private:
  bool Append(const std::string& line);

  std::string path_;    // empty: nothing is recorded
  std::string header_;  // the lines that name the TIC
  bool started_ = false;  // the file holds our header
  bool found_ = false;    // Load met a file at path_ (or could not tell)
  bool clean_end_ = true;  // the file ends with a whole line
  File out_;  // open for appending once the header is in place
  bool complete_ = false;
  std::vector<std::string> sent_;
  std::vector<std::string> sending_;
  // Where the record ended before the last "sending" line; -1: it made the file.
  int64_t before_sending_ = -1;
  // The record's size as our writes left it; -1 when not known (a failed write).
  int64_t size_ = -1;
};

// The record's path for dir + tic_name in `work_dir` (empty without a WorkDir).
std::string ForwardRecordPath(const std::string& work_dir, const std::string& dir,
                              const std::string& tic_name);
// Removes the record of a finished TIC, if there is one.
void RemoveForwardRecord(const std::string& work_dir, const std::string& dir,
                         const std::string& tic_name);

}  // namespace zk
