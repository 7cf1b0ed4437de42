// The processor's run state: the counters of the FILE run and the ESC flag.
//
// ProcessingCounters are set to zero before the inbound scan; the TIC pipeline and
// the forwarding count into them; the status screen shows them. AbortRequested is
// toggled by every release of ESC (the status screen's key watch, on its own
// thread) and read by the inbound scan only between TIC files.
#pragma once

#include <atomic>
#include <cstdint>

namespace zk {

struct ProcessingCounters {
  uint16_t ToProcess = 0;  // TIC files still waiting
  uint16_t Bad = 0;
  uint16_t Processed = 0;
  uint16_t Forwarded = 0;
};

// The run state of this process: the counters and the stop request of the processor.
ProcessingCounters& Counters();
std::atomic<bool>& AbortRequested();

}  // namespace zk
