// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

// BsoOutbound: the BinkleyTerm-style outbound that binkd reads, written directly.
//
// Layout, under OutboundDir (the outbound of our main zone, Address[0]):
//   OutboundDir/00fa0002.flo            2:250/2 (net and node, four hex digits each)
//   OutboundDir/00fa0002.pnt/00000007.hlo   its point 7
//   outbound.003/...                    zone 3: the outbound's name + "." + three hex
//                                       digits, beside it
// The flow file's last letter but two is the flavour from the node's flags, with
// the precedence of the netmail attributes: crash "c", else hold "h", else direct
// "d", else normal "f".
//
// A send appends one line per file in one write, so binkd never reads half a line:
// "^" + path for our outbound TIC (binkd deletes it once sent), the plain path for
// the queued file. The queue copy is shared by every downlink's flow file and is
// never deleted by binkd; the clean-up deletes it once no flow file of ours names
// it any more (binkd removes or marks "~" the lines it has sent). So no file is
// lost while a flow file still names it, and none is sent twice.
//
// Before it touches a node's flow file the outbound creates the node's busy flag
// ("00fa0002.bsy", O_EXCL) and removes it afterwards, as binkd does. A busy node is
// tried again a few times, then its send fails as busy: the other downlinks are
// sent to, and the TIC stays inbound until the next run sends the busy one; a node found busy once in a run gets one try from then on. Our
// flags hold our process number and "Zelkor"; one whose process has ended (a run
// killed while it held the node) is removed. A flag we did not make is never
// removed, however old (binkd's own rules clear a stale one); an old one is logged.
//
// A send to a node whose flow file already names the queued file, not yet sent, is
// already there (a run killed after the write and before the forward record): it
// is not written again, and the new TIC is deleted.
#pragma once

#include <map>
#include <set>
#include <unordered_set>
#include <string>
#include <utility>
#include <vector>

#include "core/address.h"
#include "core/config.h"
#include "send/outbound.h"

namespace zk {

// The flavour letter of a node's flags.
char FlowFlavour(uint16_t node_flags);
// The outbound directory of `zone`, with "/" at the end.
std::string ZoneOutboundDir(const std::string& outbound_dir, uint16_t main_zone,
                            uint16_t zone);
// A node's files without their extension: "OUT/00fa0002" or "OUT/00fa0002.pnt/00000007".
std::string BsoBaseName(const std::string& outbound_dir, uint16_t main_zone,
                        const FidoAddress& node);
std::string FlowFilePath(const std::string& outbound_dir, uint16_t main_zone,
                         const FidoAddress& node, uint16_t node_flags);
// The busy flag that guards the flow file at `flow_path`.
std::string BusyFlagPath(const std::string& flow_path);

// The paths a flow file's text names for sending, in order: the lines binkd has
// not yet sent ("~" marks a sent line), without their "^", "#", "-", "!" or "@"
// prefix. Lines that name no absolute path go to *not_understood.
std::vector<std::string> FlowFilePaths(const std::string& text,
                                       std::vector<std::string>* not_understood = nullptr);

// What our flags hold: our process number and our name, a line each.
std::string BusyFlagText();

// A node's busy flag, held from Claim to Release (or destruction).
class BusyFlag {
 public:
  enum class Claim { kClaimed, kBusy, kFailed };
  // `text` is what the flag holds (BusyFlagText()). `model`, when given and not
  // empty, names a file of ours that holds the text: the flag is then made as
  // another name of it, one link (made as without it where that cannot be done).
  explicit BusyFlag(std::string path, std::string text = BusyFlagText(),
                    const std::string* model = nullptr)
      : path_(std::move(path)), text_(std::move(text)), model_(model) {}
  ~BusyFlag() { Release(); }
  BusyFlag(const BusyFlag&) = delete;
  BusyFlag& operator=(const BusyFlag&) = delete;

  // Creates the flag (never over an existing one), trying `tries` times
  // `wait_ms` apart while another holds it.
  Claim Take(int tries, int wait_ms);
  void Release();
  // Minutes since the flag another holds was made (0 when it is gone).
  long AgeMinutes() const;
  const std::string& path() const { return path_; }
  // True when the model could not be linked for a reason other than a taken name.
  bool model_failed() const { return model_failed_; }

 private:
  int Make();

  std::string path_;
  std::string text_;
  const std::string* model_;
  bool held_ = false;
  bool model_failed_ = false;
};

class BsoOutbound : public Outbound {
 public:
  explicit BsoOutbound(const ConfigRecord& config)
      : config_(config), flag_text_(BusyFlagText()) {}
  ~BsoOutbound() override { DropFlagModel(); }
  BsoOutbound(const BsoOutbound&) = delete;
  BsoOutbound& operator=(const BsoOutbound&) = delete;

  // A flow line holds any path without a line break.
  bool CanCarry(const std::string& dir, const std::string& name) const override;
  bool Send(const NodeRecord& node, const std::vector<std::string>& files,
            SendReceipt* receipt) override;
  void TakeBack(const SendReceipt& receipt) override;
  // Not known while the outbound cannot be listed or a node's flow file cannot be
  // read under its busy flag.
  WantedAnswer StillWanted(const std::string& dir,
                           const std::vector<std::string>& names) override;

 private:
  // A node's files, worked out once a run for each address and flavour.
  struct NodeFiles {
    std::string flow;        // its flow file
    std::string flag;        // its busy flag
    bool ready = false;      // the outbound and the flow file's directory were there
  };
  NodeFiles& FilesOf(const NodeRecord& node);
  // Checks the outbound and makes the flow file's directory; false after the
  // screen and log lines.
  bool MakeReady(NodeFiles* files);
  // Takes the node's flag with the run's retry rule; logs a busy node, and a
  // failure unless `quiet_failure`.
  BusyFlag::Claim TakeFlag(BusyFlag* flag, bool quiet_failure = false);
  // The model our flags are made from (BusyFlag), made again once a minute so that
  // a flag's time is within a minute of when it was taken; "" where none can be made.
  const std::string& FlagModel();
  void DropFlagModel();
  bool ReadFlowFiles(std::set<std::string>* wanted, WantedAnswer* answer);

  // What tells whether a flow file changed since we last read or appended to it:
  // the mailer marks sent lines in place (same size), removes or replaces the file.
  struct FlowStamp {
    long long size = -1;  // -1: no such file
    long long mtime_ns = 0;
    unsigned long long device = 0, inode = 0;
    bool operator==(const FlowStamp&) const = default;
  };
  // A flow file kept open for appending while it is the file under its name.
  class AppendHandle {
   public:
    AppendHandle() = default;
    ~AppendHandle() { Close(); }
    AppendHandle(AppendHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    AppendHandle& operator=(AppendHandle&& other) noexcept;
    AppendHandle(const AppendHandle&) = delete;
    AppendHandle& operator=(const AppendHandle&) = delete;
    int fd() const { return fd_; }
    void Adopt(int fd) {
      Close();
      fd_ = fd;
    }
    void Close();

   private:
    int fd_ = -1;
  };
  struct FlowState {
    // The file as it was when `waiting` was read or appended to.
    FlowStamp stamp;
    std::unordered_set<std::string> waiting;  // paths: looked up once a send
    bool ends_in_newline = true;  // then: a line of ours starts a line of its own
    long long size = -1;          // as last looked at; -1: no such file
    AppendHandle handle;          // open on the file of `stamp`, or not open
  };
  // Appends `text` to `flow` through its kept handle where it is still the file
  // under that name, else through a new one; *stamp is the file after the write.
  int AppendToFlow(const std::string& flow, FlowState& state, const std::string& text);
  // Drops what is kept of `flow` (read afresh next time).
  void Forget(const std::string& flow);
  // The unsent paths of a flow file, read once and kept while only we append.
  FlowState& FlowNow(const std::string& flow_path);
  const ConfigRecord& config_;
  const std::string flag_text_;
  std::string flag_model_;
  long long flag_model_made_ = 0;  // when, in seconds
  int flag_models_ = 0;            // made in this run
  bool flag_model_refused_ = false;
  std::map<std::pair<uint64_t, char>, NodeFiles> node_files_;
  std::map<std::string, FlowState> flows_;
  int handles_ = 0;  // flow files kept open
  std::set<std::string> busy_;  // flags found busy in this run
};

}  // namespace zk
