// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

// TossContext: what the inbound pipeline and the forwarding work with during a
// FILE run (or a hatch): the configuration, Wildcat!'s configuration, the open
// area and node databases, the run's switches, the home directory, the outbound,
// the display, and the run's own state (counters, stop request, duplicate check). The run owns
// all of it.
#pragma once

#include <cstdint>
#include <string>

#include "core/config.h"
#include "db/areadb.h"
#include "fido/tic_record.h"
#include "send/forward.h"
#include "send/outbound.h"
#include "tosser/run_display.h"
#include "tosser/run_state.h"
#include "wildcat/makewild.h"

namespace zk {

// RunCommands bits.
inline constexpr uint16_t kCommandFile = 1;
inline constexpr uint16_t kCommandAreaMgr = 2;
inline constexpr uint16_t kCommandNotify = 4;
// RunSwitches bits.
inline constexpr uint16_t kSwitchTossBad = 1;
inline constexpr uint16_t kSwitchUpdateAnnounce = 2;
inline constexpr uint16_t kSwitchNoCrc = 4;

class AreaDatabase;
class NodeDatabase;
class DupeCheck;
class FileAreaList;
class RunLaterList;
class TossBatch;

struct TossContext {
  const ConfigRecord* config = nullptr;
  const MakewildRecord* makewild = nullptr;
  AreaDatabase* areas = nullptr;
  NodeDatabase* nodes = nullptr;
  uint16_t switches = 0;  // RunSwitches
  std::string home_dir;   // where ANNOUNCE.DAT lies
  DupeCheck* dupes = nullptr;  // the duplicate check of the run, when it has one
  RunState* state = nullptr;   // the run's counters and stop request (run_state.h)
  // The TICs tossed but not yet committed (tosser/toss.h); without one, every
  // TIC is committed on its own.
  TossBatch* batch = nullptr;
  // How files leave for the downlinks (send/outbound.h), the run's.
  Outbound* outbound = nullptr;
  // What the run shows on its status screen; nullptr: nothing.
  RunDisplay* display = nullptr;
  // FILEAREA.DAT as the run keeps it (wildcat/filearea.h); nullptr: read each time.
  FileAreaList* file_areas = nullptr;
  // The run-later list as the run keeps it (tosser/lists.h); nullptr: opened per line.
  RunLaterList* run_later = nullptr;
};

// The counters of the run the context belongs to.
ProcessingCounters& Counters(const TossContext& ctx);
// The context's display, or one that shows nothing.
RunDisplay& DisplayOf(const TossContext& ctx);
// The outbound of the run the context belongs to.
Outbound& OutboundOf(const TossContext& ctx);

// Forward (send/forward.h) through the run's outbound, counting into the run's
// counters and showing the downlinks and counters on the run's display.
ForwardResult ForwardInRun(const TossContext& ctx, const AreaRecord& area,
                           const TicRecord& tic, const std::string& dir,
                           const std::string& file_path,
                           const std::string* tic_text = nullptr);

}  // namespace zk
