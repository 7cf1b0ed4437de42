// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

// Outbound: the way files leave this system for a node.
//
// The forwarding, zkhatch and the clean-up meet the mailer only here. A send names
// a node and the files it is to get (full paths: the downlink's outbound TIC, when
// it takes TICs, then the queued file); the outbound makes the mailer send them
// and remembers that it has to. The clean-up asks it which queued files and
// outbound TICs a send not yet done still names, and deletes the others.
//
// Two outbounds stand behind it: the file-attach netmail (send/netmail_attach.h,
// the default), one stored message per send in NetMailDir, which a netmail tool
// turns into the mailer's work; and the BinkleyTerm-style outbound that binkd
// reads (send/bso_outbound.h). MakeOutbound chooses the one the configuration
// names (SendMethod).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/config.h"
#include "db/nodedb.h"

namespace zk {

// What one send wrote, so that it can be taken back (its meaning is the
// outbound's own).
struct SendReceipt {
  std::vector<std::string> items;
  // Set by a send that failed only because the mailer is busy with the node:
  // nothing was written, and the other downlinks may still be sent to now.
  bool busy = false;
};

// The clean-up's answer: which of the names a send not yet done still names.
struct WantedAnswer {
  bool known = false;         // false: nothing may be taken as unwanted
  std::vector<bool> wanted;   // one per name asked about, when known
  std::string screen_line;    // why it is not known, for the screen
  std::string log_line;       // and for the activity log
};

class Outbound {
 public:
  virtual ~Outbound() = default;

  // True when a file `dir` + `name` can be named in a send at all.
  virtual bool CanCarry(const std::string& dir, const std::string& name) const = 0;

  // Makes the mailer send `files` to `node`. False, after its screen and log
  // lines, when the send could not be made; *receipt then holds what was written
  // so far, for TakeBack. `node` is the node's record (address, sysop, flags, the
  // address we present to it).
  virtual bool Send(const NodeRecord& node, const std::vector<std::string>& files,
                    SendReceipt* receipt) = 0;

  // Takes back a send (a downlink gets the whole send or nothing).
  virtual void TakeBack(const SendReceipt& receipt) = 0;

  // Which of `names` in `dir` a send not yet done still names.
  virtual WantedAnswer StillWanted(const std::string& dir,
                                   const std::vector<std::string>& names) = 0;

  // The sends of one forward come between BeginSends and EndSends: what an
  // outbound checks once for all of them (a directory another writer may have
  // changed) it may check at the first and note at the end.
  virtual void BeginSends() {}
  virtual void EndSends() {}

  // Whether a send of `file` (a full path) to `node` that this outbound made is
  // there, waiting or already taken by the mailer: what a run that was killed while
  // it sent left behind. An outbound that cannot tell answers false (the send is
  // then made again).
  virtual bool SendExists(const NodeRecord& /*node*/, const std::string& /*file*/) {
    return false;
  }
};

// BeginSends and EndSends around one forward's sends.
class OutboundSends {
 public:
  explicit OutboundSends(Outbound& outbound) : outbound_(outbound) { outbound_.BeginSends(); }
  ~OutboundSends() { outbound_.EndSends(); }
  OutboundSends(const OutboundSends&) = delete;
  OutboundSends& operator=(const OutboundSends&) = delete;

 private:
  Outbound& outbound_;
};

// The outbound that `config` names.
std::unique_ptr<Outbound> MakeOutbound(const ConfigRecord& config);

}  // namespace zk
