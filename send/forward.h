// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

// Forwarding a file to the downlinks of its area.
//
// The file is copied once into the queue directory; each downlink that takes TIC
// files gets its own rewritten TIC in the outbound TIC directory; and the outbound
// (send/outbound.h) is told to send each downlink its TIC and the queued file. The
// mailer sends them; the clean-up of the next FILE run deletes what no send names
// any more.
//
// A file never goes back to the node it came from (the TIC's From address) nor to
// a node that already stands in one of the TIC's Seenby lines: two linked systems
// would otherwise pass a file to each other forever. Those nodes still appear in
// the Seenby lines of the copies the others get.
//
// The FILE run, zkhatch and the area manager forward through this one layer; what
// the forwarding shows and counts reaches the caller through ForwardProgress.
#pragma once

#include <bitset>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/address.h"
#include "core/config.h"
#include "db/areadb.h"
#include "db/nodedb.h"
#include "fido/tic.h"
#include "fido/tic_record.h"
#include "send/outbound.h"

namespace zk {

// What the forwarding shows and counts while it works. The default shows nothing.
class ForwardProgress {
 public:
  virtual ~ForwardProgress() = default;
  // The downlink whose send begins (its address as text).
  virtual void Downlink(std::string_view /*address*/) {}
  // One more downlink has the file.
  virtual void Forwarded() {}
  // The file cannot be forwarded at all (a bad file of the run).
  virtual void Bad() {}
};

// The paused nodes (kNodePaused, by node number) a run has logged: a paused node
// gets nothing and is logged once a run.
using PausedNodesLogged = std::bitset<kMaxNodeId + 1>;

// What the forwarding works out once for each downlink rather than for every TIC:
// its record, the address we present to it and its texts.
struct PreparedDownlink {
  NodeRecord node;
  FidoAddress own;           // the address its UseAka selects
  std::string address_text;  // its address as the log and the record write it
  std::string seenby_line;   // its line in the Seenby lines of the copies
};

// The prepared downlinks of a run. They are kept while the node database answers
// as it did when they were prepared (KeyedDatabase::AnswersEpoch): a change made
// in the run (the area manager's) or by another program between two TICs is seen
// by the next forward.
class ForwardCache {
 public:
  // Forgets what was prepared when the node database may answer otherwise now; once
  // for each forward, before its lookups.
  void Validate(NodeDatabase& nodes);
  // Node `node_id`'s downlink; nullptr when the node database has no such node. The
  // answer stands until the next Validate.
  const PreparedDownlink* Downlink(const ConfigRecord& config, NodeDatabase& nodes,
                                   int node_id);

 private:
  struct Slot {
    bool looked_up = false;
    std::optional<PreparedDownlink> downlink;
  };
  uint32_t epoch_ = 0;
  std::vector<Slot> slots_;  // by node number; empty until the first Validate
};

struct ForwardContext {
  const ConfigRecord* config = nullptr;
  NodeDatabase* nodes = nullptr;
  Outbound* outbound = nullptr;
  ForwardProgress* progress = nullptr;  // nullptr: nothing shown or counted
  PausedNodesLogged* paused_logged = nullptr;  // nullptr: logged every time
  ForwardCache* cache = nullptr;  // the run's; nullptr: prepared for this forward
};

struct ForwardResult {
  bool go_on = true;  // false: the TIC processing must stop
  int sent = 0;       // downlinks that got the file
  // The outbound cannot name the file (for the file-attach netmail: QueueDir +
  // name over 71 characters, or a blank in it, which ends a path there): no
  // downlink can be sent the file, ever; the caller moves the TIC to the bad
  // directory.
  bool name_unsendable = false;
  // A forward record may stand in WorkDir (found, or written by this forward): the
  // TIC's finish removes it. False when there was none and none was made.
  bool recorded = true;
};

// The name a file is queued and forwarded under: the name it arrived under, or the
// TIC's short name where the outbound cannot carry that one (for the file-attach
// netmail a blank, or too long with the queue directory) and can carry the short
// one, which the downlinks' TICs name too.
std::string ForwardedName(const Outbound& outbound, const std::string& queue_dir,
                          const std::string& received, const std::string& short_name);

// Forwards `file_path` (the file that the TIC dir + tic.TicName names, as it is
// named on disk) to the area's downlinks. `tic_text`, when given, holds the TIC's
// bytes as read for `tic`: the downlinks' TICs are then written from memory and
// the TIC is not read again. The queue copy is a file of its own (a reflink or a
// copy), so that a change to the BBS area's file leaves it as it arrived; a
// pass-through area's file is linked where the queue lies on its filesystem.
ForwardResult Forward(const ForwardContext& ctx, const AreaRecord& area,
                      const TicRecord& tic, const std::string& dir,
                      const std::string& file_path, const std::string* tic_text = nullptr);

// The addresses of the TIC's Seenby lines, from the file or from its bytes.
std::vector<FidoAddress> SeenbyAddresses(const std::string& tic_path);
std::vector<FidoAddress> SeenbyAddressesIn(std::string_view tic_bytes);

// Writes a new outbound TIC in `dir` under "ZK" + six random digits + ".TIC":
// `write` makes the file at the path it is given, never over an existing one, and
// answers kOutputExists when the name is taken; another name is then drawn. What
// the last write answered, *name the name it was given; kOutputExists when no free
// name was found in a bounded number of draws.
TicRewriteResult WriteOutboundTic(
    const std::string& dir,
    const std::function<TicRewriteResult(const std::string& path)>& write,
    std::string* name);

}  // namespace zk
