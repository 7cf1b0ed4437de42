// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

// The processor's run state: the counters of the FILE run and the ESC flag.
//
// One RunState belongs to each run (ProgramRun owns it) and reaches the TIC
// pipeline and the forwarding through their TossContext; nothing of it is global.
// The counters are zero when the run starts; the TIC pipeline and the forwarding
// count into them; the status screen shows them. abort_requested is toggled by
// every release of ESC (the status screen's key watch, on its own thread) and read
// by the inbound scan only between TIC files, once the keys typed so far are
// applied (ProgramRun::AbortRequested).
#pragma once

#include <atomic>
#include <bitset>
#include <cstdint>

#include "send/forward.h"

namespace zk {

struct ProcessingCounters {
  uint16_t ToProcess = 0;  // TIC files still waiting
  uint16_t Bad = 0;
  uint16_t Processed = 0;
  uint16_t Forwarded = 0;
};

struct RunState {
  ProcessingCounters counters;
  std::atomic<bool> abort_requested{false};
  // The level a run that gets to its end ends with: 1 once a Wildcat! file
  // database was found damaged (its TICs wait inbound), so that a script sees it.
  int exit_level = 0;
  // The paused nodes (by node number) the forwarding has logged in this run.
  PausedNodesLogged paused_logged;
  // The downlinks the forwarding has prepared in this run.
  ForwardCache forward_cache;
};

}  // namespace zk
