// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

// Processing one inbound TIC file: read it, check the file and the sender, forward
// the file to the area's downlinks, toss it into its Wildcat! file area and file
// database, and keep the run-later list, the alias list and the announce database.
//
// Every TIC ends in one of a small set of outcomes, each shown in the directories,
// the databases, the counters and the log: it stays where it is (unreadable, file
// missing, forwarding failed, file area unusable), goes to the bad directory with
// its file (CRC, unknown or inactive area, unknown sender, not allowed, wrong
// password), is deleted with its file (unknown area with KillUnknownTic), or is
// tossed.
//
// The toss is ordered so that a crash (a killed process, a power cut) at any point
// leaves the TIC in the inbound directory with its file beside it or in its file
// area, to be finished by the next run, or the file fully tossed: the file reaches
// its file area before it is entered in the file database, and the TIC is deleted
// only after that. The file is renamed there in one step that never replaces
// (where the filesystem cannot, it is linked, and across filesystems copied and
// flushed; the inbound copy is then deleted after the TIC). A TIC whose file is no
// longer beside it but lies in its area, placed there after the TIC arrived, with
// the TIC's size and CRC, is finished from there: the forward record and the file
// database see to it that it is sent and listed once.
//
// The file databases are written in batches (group commit): a TIC whose file has
// reached its file area waits in the run's TossBatch; a batch of up to 64 TICs, or
// what came in within a second, is entered in the file databases together (each
// database flushed to the disk once for the batch), and only then are the batch's
// TICs (and inbound copies) deleted and its lists written, TIC by TIC in their
// order. A crash before the commit leaves the batch's TICs inbound, their files in
// their areas.
// The log lines of a batch's TICs, and of its commit, are written together when
// it commits (one write under one sharing lock): a killed run loses at most the
// lines of the batch it was in, never a file or a TIC.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "db/areadb.h"
#include "fido/tic_record.h"
#include "platform/dir.h"
#include "tosser/toss_context.h"
#include "wildcat/file_record.h"

namespace zk {

class TossBatch {
 public:
  static constexpr size_t kMaxTics = 64;
  static constexpr std::chrono::milliseconds kMaxAge{1000};

  TossBatch() = default;
  ~TossBatch();
  TossBatch(const TossBatch&) = delete;
  TossBatch& operator=(const TossBatch&) = delete;

  // A TIC whose file lies in its file area, waiting for its database entry.
  struct Entry {
    TossContext ctx;
    std::string dir;
    TicRecord tic;
    std::string file_path;  // the inbound file
    AreaRecord area;
    std::string destination, dos_name, db_path;
    FileRecord record;
    // The area held another file under this name, which this one replaced.
    bool replaced_other_file = false;
    // The file was linked or copied into its area: the inbound copy is deleted
    // after the TIC. A file renamed there has left the inbound directory.
    bool inbound_kept = false;
    // A forward record may stand for the TIC: it is removed with the TIC.
    bool forward_recorded = true;
  };

  // What is left uncommitted when a batch goes (a run ended by a fatal error)
  // stays in its area with its TIC inbound, for the next run.
  void Add(Entry entry);
  bool empty() const { return entries_.empty(); }
  // Full: 64 TICs, or the first one waits for a second already.
  bool Due() const;
  // True when a waiting TIC's inbound file or destination is `path`.
  bool Holds(const std::string& path) const;
  // Enters the batch in its file databases, then finishes each TIC.
  void Commit();

 private:
  std::vector<Entry> entries_;
  std::chrono::steady_clock::time_point first_{};
  bool log_held_ = false;  // the log lines are gathered until the commit
};

// Processes dir + entry.name. May end the run (a file database that cannot be
// opened ends it with error level 1 through the exit procedure).
void ProcessTic(const TossContext& ctx, const DirEntry& entry, const std::string& dir);

}  // namespace zk
