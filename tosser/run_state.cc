/*
 * Hands out process-wide counters and a flag, each built on first call.
 */
#include "tosser/run_state.h"

namespace zk {

ProcessingCounters& Counters() {
  static ProcessingCounters counters;
  return counters;
}

std::atomic<bool>& AbortRequested() {
  static std::atomic<bool> flag{false};
  return flag;
}

}  // namespace zk
