// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "send/forward.h"

#include <sys/stat.h>

#include <algorithm>

#include "core/config.h"
#include "core/console.h"
#include "core/log.h"
#include "core/text.h"
#include "db/keyeddb.h"
#include "db/nodedb.h"
#include "fido/crc32.h"
#include "fido/tic.h"
#include "fido/tic_lines.h"
#include "platform/clock.h"
#include "platform/dir.h"
#include "platform/paths.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "send/file_moves.h"
#include "send/forward_record.h"

namespace zk {
namespace {

constexpr int kMaxNodes = 104;
// Random names drawn before the search for a free outbound TIC name gives up: a
// directory that answers every name as taken (or a million TICs) must not hang
// the run.
constexpr int kMaxOutboundNameAttempts = 10000;

struct Downlink {
  const PreparedDownlink* prepared;
  bool receives = true;  // false for the sender and nodes already in Seenby
  const NodeRecord& node() const { return prepared->node; }
};

// Takes back what one downlink was given (its TIC, its send) when its send
// cannot be completed: a downlink gets the whole send or nothing.
void TakeBack(Outbound& outbound, const std::string& tic_path, const SendReceipt& receipt) {
  if (!tic_path.empty()) DeleteFile(tic_path);
  outbound.TakeBack(receipt);
}

// A paused node gets nothing and is not named in the Seenby lines; the run logs
// it once.
bool SkipPaused(const ForwardContext& ctx, const PreparedDownlink& d) {
  const NodeRecord& node = d.node;
  if (!(node.NodeFlags & kNodePaused)) return false;
  if (!ctx.paused_logged || !ctx.paused_logged->test(node.NodeId)) {
    LogLine("* Node '" + d.address_text + "' is paused: nothing sent to it");
    if (ctx.paused_logged) ctx.paused_logged->set(node.NodeId);
  }
  return true;
}

// Collects the area's downlinks in node-number order.
std::vector<Downlink> CollectDownlinks(const ForwardContext& ctx, ForwardCache& cache,
                                       const AreaRecord& area, const TicRecord& tic,
                                       const std::vector<FidoAddress>& seen) {
  std::vector<Downlink> list;
  for (int n = 1; n <= kMaxNodes; ++n) {
    if (!SendsTo(area, n)) continue;
    const PreparedDownlink* prepared = cache.Downlink(*ctx.config, *ctx.nodes, n);
    if (!prepared || SkipPaused(ctx, *prepared)) continue;
    const FidoAddress& address = prepared->node.NodeAddress;
    Downlink d{prepared, true};
    d.receives = !(address == tic.From) &&
                 std::find(seen.begin(), seen.end(), address) == seen.end();
    list.push_back(d);
  }
  return list;
}

ForwardProgress& ProgressOf(const ForwardContext& ctx) {
  static ForwardProgress none;
  return ctx.progress ? *ctx.progress : none;
}

// The log line of a forward record that cannot be written.
void LogRecordUnwritable(const ForwardContext& ctx, const std::string& dir,
                         const TicRecord& tic) {
  LogLine("! Unable to write forward record: " +
          ForwardRecordPath(ctx.config->WorkDir, dir, tic.TicName));
}

// What every downlink's TIC of one forward shares: one TicDownlink, whose
// Seenby lines (every downlink's, node order), the inbound TIC's Seenby addresses
// and the file's size are the forward's, and the rest each downlink's in turn.
struct TicShared {
  const TicRecord& tic;
  const std::string& dir;
  const std::string* tic_text;
  TicDownlink downlink;
  std::vector<FidoAddress> addresses;  // the downlinks', as the Seenby lines name them
};

// Whether the forward's Seenby lines name `own`: asked once for each of our
// addresses, not once a downlink.
bool NamedInSeenbyLines(const std::vector<FidoAddress>& addresses, const FidoAddress& own,
                        std::vector<std::pair<FidoAddress, bool>>* asked) {
  for (const auto& [address, named] : *asked)
    if (address == own) return named;
  const bool named = std::find(addresses.begin(), addresses.end(), own) != addresses.end();
  asked->emplace_back(own, named);
  return named;
}

// Writes one downlink's TIC into the outbound TIC directory; false (after the
// report) when it cannot be written, else *tic_path is its path.
bool WriteDownlinkTic(const ForwardContext& ctx, const Downlink& d, TicShared& shared,
                      std::vector<std::pair<FidoAddress, bool>>* own_named,
                      std::string* tic_path) {
  const ConfigRecord& config = *ctx.config;
  TicDownlink& downlink = shared.downlink;
  downlink.own_address = d.prepared->own;
  downlink.tic_pw = d.node().TicPw;
  downlink.address = d.node().NodeAddress;
  downlink.own_in_seenby_lines = NamedInSeenbyLines(shared.addresses, downlink.own_address,
                                                    own_named);
  auto rewrite = [&](const std::string& out_path) {
    return shared.tic_text
               ? RewriteTicText(*shared.tic_text, out_path, downlink, config.GmtOffset)
               : RewriteTic(shared.dir + shared.tic.TicName, out_path, downlink,
                            config.GmtOffset);
  };
  std::string tic_name;
  switch (WriteOutboundTic(config.OutboundTicDir, rewrite, &tic_name)) {
    case TicRewriteResult::kOk:
      *tic_path = config.OutboundTicDir + tic_name;
      return true;
    case TicRewriteResult::kOutputExists:
      ConsoleLine("Unable to Create Tic File");
      LogLine("! No free outbound TIC name in " + config.OutboundTicDir);
      return false;
    case TicRewriteResult::kInputNotOpened:
    case TicRewriteResult::kReadFailed:
      ConsoleLine("Unable to Open Tic File");
      LogLine("! Unable to Open Tic File");
      return false;
    case TicRewriteResult::kOutputNotCreated:
    case TicRewriteResult::kWriteFailed:
      ConsoleLine("Unable to Create Tic File");
      LogLine("! Unable to Create Tic File");
      return false;
  }
  return false;
}

// Sends the file to one downlink: its TIC (when it takes them) and the outbound's
// send of it with the queued file. False when the TIC processing must stop; what
// was written is then taken back. *tic_path and *receipt name what the send wrote.
bool SendToDownlink(const ForwardContext& ctx, const Downlink& d, TicShared& shared,
                    std::vector<std::pair<FidoAddress, bool>>* own_named,
                    std::string* tic_path, SendReceipt* receipt) {
  ProgressOf(ctx).Downlink(d.prepared->address_text);
  std::vector<std::string> files;
  if (d.node().NodeFlags & kNodeSendTic) {
    if (!WriteDownlinkTic(ctx, d, shared, own_named, tic_path)) return false;
    files.push_back(*tic_path);
  }
  files.push_back(ctx.config->QueueDir + shared.tic.File);
  if (!ctx.outbound->Send(d.node(), files, receipt)) {
    TakeBack(*ctx.outbound, *tic_path, *receipt);
    return false;
  }
  return true;
}

// The size the downlinks' TICs give for the file.
std::optional<uint64_t> FileSizeOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

std::vector<FidoAddress> SeenbyAddressesOf(TicLineReader& lines) {
  std::vector<FidoAddress> seen;
  for (std::string line; lines.Next(&line);) {
    if (line.size() <= 6 || UpCaseText(line.substr(0, 6)) != "SEENBY") continue;
    bool in_range = true;
    FidoAddress a = ReadListedAddress(line.substr(6), &in_range);
    if (in_range) seen.push_back(a);  // an invalid address names no node
  }
  return seen;
}

// The queue copy, one file for every downlink, is the file as it arrived. The file
// of a BBS area is also placed there, where a run-later tool may change it in
// place (a banner, a repair): its queue copy is a file of its own, a reflink where
// the filesystem shares data copy-on-write, else a copy. Nothing else holds the
// file of a pass-through area: it takes a second name where the queue lies on its
// filesystem (its inbound name goes once the TIC is done), else a copy.
bool PlaceInQueue(const std::string& file_path, const std::string& queue_dir,
                  const std::string& queued, bool pass_through) {
  struct stat file_st, queue_st;
  if (pass_through && ::stat(file_path.c_str(), &file_st) == 0 &&
      ::stat(queue_dir.c_str(), &queue_st) == 0 && file_st.st_dev == queue_st.st_dev &&
      LinkOrCopy(file_path, queued).ok())
    return true;
  return CopyFile(file_path, queued);
}

// True when the queue already holds another file under `name` that a send not
// yet done still names (as the clean-up asks the outbound): the mailer has yet to
// send it, and replacing it would send the waiting downlinks this file under the
// other TIC's CRC. The same file (a link to it, or a copy placed by a run that was
// killed) is no other file; one that no waiting send names is free (zkhatch runs
// no clean-up before it forwards). An outbound that cannot tell holds it.
bool QueueHoldsAnotherFile(Outbound& outbound, const std::string& file_path,
                           const std::string& queue_dir, const std::string& name) {
  // Names are matched without regard to case: BASE.ZIP waiting is the file that
  // base.zip would be sent as.
  const std::string queued = ResolveName(queue_dir, name);
  struct stat queued_st, file_st;
  if (::stat(queued.c_str(), &queued_st) != 0) return false;
  if (::stat(file_path.c_str(), &file_st) != 0) return false;  // the copy step reports it
  if (queued_st.st_dev == file_st.st_dev && queued_st.st_ino == file_st.st_ino) return false;
  if (queued_st.st_size == file_st.st_size && FileCrcText(queued) == FileCrcText(file_path))
    return false;
  WantedAnswer answer = outbound.StillWanted(queue_dir, {FileNamePart(queued)});
  return !answer.known || answer.wanted[0];
}

}  // namespace

std::vector<FidoAddress> SeenbyAddresses(const std::string& tic_path) {
  File file;
  if (file.Open(tic_path, ShareMode::kReadOnly) != 0) return {};
  TicLineReader lines(&file);
  return SeenbyAddressesOf(lines);
}

std::vector<FidoAddress> SeenbyAddressesIn(std::string_view tic_bytes) {
  TicLineReader lines(tic_bytes);
  return SeenbyAddressesOf(lines);
}

TicRewriteResult WriteOutboundTic(
    const std::string& dir,
    const std::function<TicRewriteResult(const std::string& path)>& write,
    std::string* name) {
  for (int attempt = 0; attempt < kMaxOutboundNameAttempts; ++attempt) {
    std::string digits = std::to_string(RandomBetween(0, 999999));
    *name = "ZK" + std::string(6 - digits.size(), '0') + digits + ".TIC";
    // The names are ours and upper case: the exact name taken is the test, and it
    // does not read a directory of thousands of outbound TICs for every name.
    TicRewriteResult result = write(dir + *name);
    if (result != TicRewriteResult::kOutputExists) return result;
  }
  return TicRewriteResult::kOutputExists;
}

std::string ForwardedName(const Outbound& outbound, const std::string& queue_dir,
                          const std::string& received, const std::string& short_name) {
  if (short_name.empty() || outbound.CanCarry(queue_dir, received) ||
      !outbound.CanCarry(queue_dir, short_name))
    return received;
  return short_name;
}

void ForwardCache::Validate(NodeDatabase& nodes) {
  const uint32_t epoch = nodes.AnswersEpoch();
  if (!slots_.empty() && epoch == epoch_) return;
  slots_.assign(kMaxNodeId + 1, Slot{});
  epoch_ = epoch;
}

const PreparedDownlink* ForwardCache::Downlink(const ConfigRecord& config,
                                               NodeDatabase& nodes, int node_id) {
  if (node_id < 0 || static_cast<size_t>(node_id) >= slots_.size()) return nullptr;
  Slot& slot = slots_[node_id];
  if (!slot.looked_up) {
    slot.looked_up = true;
    NodeRecord node;
    uint32_t ref = 0;
    if (nodes.FindById(node_id, &ref, &node))
      slot.downlink = PreparedDownlink{node, PresentedAddress(config, node.UseAka),
                                       AddressText(node.NodeAddress),
                                       SeenbyLine(node.NodeAddress)};
  }
  return slot.downlink ? &*slot.downlink : nullptr;
}

ForwardResult Forward(const ForwardContext& ctx, const AreaRecord& area,
                      const TicRecord& tic, const std::string& dir,
                      const std::string& file_path, const std::string* tic_text) {
  ForwardResult result;
  ForwardCache own_cache;
  ForwardCache& cache = ctx.cache ? *ctx.cache : own_cache;
  cache.Validate(*ctx.nodes);
  TicShared shared{tic, dir, tic_text, {}, {}};
  std::vector<FidoAddress>& tic_seenby = shared.downlink.tic_seenby;
  tic_seenby = tic_text ? SeenbyAddressesIn(*tic_text) : SeenbyAddresses(dir + tic.TicName);
  std::vector<Downlink> list = CollectDownlinks(ctx, cache, area, tic, tic_seenby);
  shared.downlink.seenby_lines.reserve(list.size());
  shared.addresses.reserve(list.size());
  for (const Downlink& d : list) {
    shared.downlink.seenby_lines.push_back(d.prepared->seenby_line);
    shared.addresses.push_back(d.node().NodeAddress);
  }
  std::vector<std::pair<FidoAddress, bool>> own_named;
  // A forward the last run completed, or began, is not sent again.
  ForwardRecord record = ForwardRecord::Load(ctx.config->WorkDir, dir, tic);
  bool copied = false;
  bool sized = false;
  bool busy_left = false;  // a downlink the mailer is busy with waits for the next run
  OutboundSends sends(*ctx.outbound);
  for (const Downlink& d : list) {
    if (!d.receives) continue;
    const NodeRecord& node = d.node();
    // A send an earlier run began and did not note: it stands when the outbound
    // has it (the run was killed after the messages were written), else it is made.
    if (!record.complete() && record.CutShort(node.NodeAddress) &&
        ctx.outbound->SendExists(node, ctx.config->QueueDir + tic.File) &&
        !record.MarkSent(node.NodeAddress)) {
      LogRecordUnwritable(ctx, dir, tic);
      result.go_on = false;
      return result;
    }
    if (record.complete() || record.Sent(node.NodeAddress)) {
      LogLine("* File already forwarded to '" + d.prepared->address_text + "'");
      ++result.sent;
      continue;
    }
    if (!copied) {
      if (!ctx.outbound->CanCarry(ctx.config->QueueDir, tic.File)) {
        ProgressOf(ctx).Bad();
        ConsoleLine("File name cannot be sent in a file-attach message: " + tic.File);
        LogLine("! File name cannot be sent in a file-attach message (a blank, or more "
                "than 71 characters with the queue directory): " + ctx.config->QueueDir +
                tic.File);
        result.go_on = false;
        result.name_unsendable = true;
        return result;
      }
      if (QueueHoldsAnotherFile(*ctx.outbound, file_path, ctx.config->QueueDir, tic.File)) {
        // Nothing is sent now: an inbound TIC stays where it is and the next run,
        // once the mailer has taken the waiting file, forwards this one.
        ConsoleLine("Another file named " + tic.File + " still waits in the queue");
        LogLine("! Another file named " + tic.File +
                " still waits in the queue for the mailer; not forwarded now");
        result.go_on = false;
        return result;
      }
      if (!PlaceInQueue(file_path, ctx.config->QueueDir, ctx.config->QueueDir + tic.File,
                        area.WcFileArea == 0)) {
        ProgressOf(ctx).Bad();
        ConsoleLine("Unable to Copy file: " + tic.File);
        LogLine("! Unable to Copy file: " + tic.File);
        LogLine("* Proccessing Next Tic file");
        result.go_on = false;
        return result;
      }
      copied = true;
    }
    // Noted before its messages exist: a run killed while they are written never
    // leaves a send that the next run repeats.
    if (!record.MarkSending(node.NodeAddress)) {
      ConsoleLine("Unable to write forward record");
      LogRecordUnwritable(ctx, dir, tic);
      result.go_on = false;
      return result;
    }
    if (!sized) {
      shared.downlink.file_size = FileSizeOf(file_path);
      sized = true;
    }
    std::string tic_path;
    SendReceipt receipt;
    if (!SendToDownlink(ctx, d, shared, &own_named, &tic_path, &receipt)) {
      // Taken back: the next run sends it.
      record.WithdrawSending();
      if (receipt.busy) {
        busy_left = true;
        continue;
      }
      result.go_on = false;
      return result;
    }
    if (!record.MarkSent(node.NodeAddress)) {
      // The send stands (its "sending" line keeps the next run from repeating it);
      // the record cannot grow, so the forward stops here.
      ConsoleLine("Unable to write forward record");
      LogRecordUnwritable(ctx, dir, tic);
      LogLine("* File forwarded to '" + d.prepared->address_text + "'");
      ProgressOf(ctx).Forwarded();
      result.go_on = false;
      return result;
    }
    // Logged and counted only once the downlink's send exists and is noted.
    LogLine("* File forwarded to '" + d.prepared->address_text + "'");
    ProgressOf(ctx).Forwarded();
    ++result.sent;
  }
  if (busy_left) {
    // Not done until every downlink has its send: the TIC stays for the next run,
    // which the record tells whom it has already been sent to.
    result.go_on = false;
    return result;
  }
  if (result.sent > 0 && !record.complete() && !record.MarkComplete())
    LogRecordUnwritable(ctx, dir, tic);
  result.recorded = record.OnDisk();
  return result;
}

}  // namespace zk
