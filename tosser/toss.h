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
// leaves either the TIC with its file in the inbound directory, to be processed
// again by the next run, or the file fully tossed: the file reaches its file area
// (a link or a flushed copy) before it is entered in the file database, and the
// inbound copy is deleted only after the TIC.
#pragma once

#include <string>

#include "platform/dir.h"
#include "tosser/toss_context.h"

namespace zk {

// Processes dir + entry.name. May end the run (a file database that cannot be
// opened ends it with error level 1 through the exit procedure).
void ProcessTic(const TossContext& ctx, const DirEntry& entry, const std::string& dir);

}  // namespace zk
