// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "tosser/toss_context.h"

#include <stdexcept>


namespace zk {

ProcessingCounters& Counters(const TossContext& ctx) {
  // A context is made by its run (ProgramRun::Context); one without the run's state
  // is a programming error, never a state of the files.
  if (!ctx.state) throw std::logic_error("TossContext without its run state");
  return ctx.state->counters;
}

RunDisplay& DisplayOf(const TossContext& ctx) {
  static RunDisplay none;
  return ctx.display ? *ctx.display : none;
}

Outbound& OutboundOf(const TossContext& ctx) {
  if (!ctx.outbound) throw std::logic_error("TossContext without its outbound");
  return *ctx.outbound;
}

namespace {

// The forwarding's downlink line and counters, on the run's display.
class RunForwardProgress : public ForwardProgress {
 public:
  RunForwardProgress(ProcessingCounters& counters, RunDisplay& display)
      : counters_(counters), display_(display) {}
  void Downlink(std::string_view address) override { display_.ShowDownlinkLine(address); }
  void Forwarded() override {
    ++counters_.Forwarded;
    display_.ShowCounters(counters_);
  }
  void Bad() override { ++counters_.Bad; }

 private:
  ProcessingCounters& counters_;
  RunDisplay& display_;
};

}  // namespace

ForwardResult ForwardInRun(const TossContext& ctx, const AreaRecord& area,
                           const TicRecord& tic, const std::string& dir,
                           const std::string& file_path, const std::string* tic_text) {
  RunForwardProgress progress(Counters(ctx), DisplayOf(ctx));
  ForwardContext forward{ctx.config, ctx.nodes, &OutboundOf(ctx), &progress,
                         ctx.state ? &ctx.state->paused_logged : nullptr,
                         ctx.state ? &ctx.state->forward_cache : nullptr};
  return Forward(forward, area, tic, dir, file_path, tic_text);
}

}  // namespace zk
