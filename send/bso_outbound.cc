// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "send/bso_outbound.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>

#include "core/console.h"
#include "core/log.h"
#include "db/nodedb.h"
#include "platform/clock.h"
#include "platform/dir.h"
#include "platform/dos_error.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/paths.h"

namespace zk {
namespace {

// A busy node is tried this often, this far apart, the first time in a run.
constexpr int kBusyTries = 5;
constexpr int kBusyWaitMs = 200;
// A flag older than this is worth a word in the log: its mailer may have died.
constexpr long kOldFlagMinutes = 60;

std::string Hex(unsigned value, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*x", digits, value);
  return buf;
}

// The outbound's name and the directory it lies in: "/spool/outbound/" gives
// "/spool/" and "outbound".
void SplitOutbound(const std::string& outbound_dir, std::string* parent, std::string* name) {
  std::string bare = outbound_dir.substr(0, outbound_dir.size() - 1);
  *parent = DirectoryPart(bare);
  *name = FileNamePart(bare);
}

// The subdirectories of `dir` whose names match `pattern`, each with "/".
std::vector<std::string> SubDirectories(const std::string& dir, std::string_view pattern) {
  std::vector<DirEntry> entries;
  std::vector<std::string> dirs;
  if (FindEntries(dir, pattern, &entries) != kDosOk) return dirs;
  for (const DirEntry& e : entries)
    if (e.kind == FileKind::kDirectory) dirs.push_back(dir + e.name + "/");
  return dirs;
}

// The zone directories of the outbound: our main zone's and the "outbound.zzz"
// beside it.
std::vector<std::string> ZoneDirectories(const std::string& outbound_dir) {
  std::vector<std::string> dirs{outbound_dir};
  std::string parent, name;
  SplitOutbound(outbound_dir, &parent, &name);
  for (const std::string& d : SubDirectories(parent, name + ".???"))
    if (d.find_first_not_of("0123456789abcdefABCDEF", parent.size() + name.size() + 1) ==
        d.size() - 1)
      dirs.push_back(d);
  return dirs;
}

// Every flow file of the outbound, points included.
std::vector<std::string> ListFlowFiles(const std::string& outbound_dir) {
  std::vector<std::string> flows;
  for (const std::string& zone : ZoneDirectories(outbound_dir)) {
    std::vector<std::string> dirs{zone};
    for (const std::string& points : SubDirectories(zone, "*.PNT")) dirs.push_back(points);
    for (const std::string& dir : dirs) {
      std::vector<std::string> names;
      if (ListFileNames(dir, "*.?LO", &names) != kDosOk) continue;
      for (const std::string& n : names) flows.push_back(dir + n);
    }
  }
  return flows;
}

// What our flags hold: the process, as mailers write it, and our name.
constexpr char kFlagOwner[] = "Zelkor";

// True when the flag at `path` was made by a run of ours that has ended (killed):
// it names us and a process that no longer exists. Another program's flag is
// never taken for one.
bool LeftByEndedRun(const std::string& path) {
  std::string text;
  if (ReadWholeFile(path, &text) != kDosOk) return false;
  size_t line_end = text.find('\n');
  if (line_end == std::string::npos || text.substr(line_end + 1) != kFlagOwner + std::string("\n"))
    return false;
  long pid = std::strtol(text.c_str(), nullptr, 10);
  return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// At most this many flow files are kept open between sends.
constexpr int kMaxAppendHandles = 256;

}  // namespace

namespace {

template <typename Stamp>
Stamp StampFrom(const struct stat& st) {
  Stamp stamp;
  stamp.size = static_cast<long long>(st.st_size);
  stamp.mtime_ns =
      static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  return stamp;
}

}  // namespace

std::string BusyFlagText() {
  return std::to_string(::getpid()) + "\n" + kFlagOwner + "\n";
}

char FlowFlavour(uint16_t node_flags) {
  if (node_flags & kNodeCrash) return 'c';
  if (node_flags & kNodeHold) return 'h';
  if (node_flags & kNodeDirect) return 'd';
  return 'f';
}

std::string ZoneOutboundDir(const std::string& outbound_dir, uint16_t main_zone,
                            uint16_t zone) {
  if (zone == main_zone || zone == 0) return outbound_dir;
  return outbound_dir.substr(0, outbound_dir.size() - 1) + "." + Hex(zone, 3) + "/";
}

std::string BsoBaseName(const std::string& outbound_dir, uint16_t main_zone,
                        const FidoAddress& node) {
  std::string base = ZoneOutboundDir(outbound_dir, main_zone, node.zone) +
                     Hex(node.net, 4) + Hex(node.node, 4);
  if (node.point != 0) base += ".pnt/" + Hex(node.point, 8);
  return base;
}

std::string FlowFilePath(const std::string& outbound_dir, uint16_t main_zone,
                         const FidoAddress& node, uint16_t node_flags) {
  return BsoBaseName(outbound_dir, main_zone, node) + "." + FlowFlavour(node_flags) + "lo";
}

std::string BusyFlagPath(const std::string& flow_path) {
  return flow_path.substr(0, flow_path.rfind('.')) + ".bsy";
}

std::vector<std::string> FlowFilePaths(const std::string& text,
                                       std::vector<std::string>* not_understood) {
  std::vector<std::string> paths;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty() || line[0] == '~') continue;  // sent
    std::string path = line;
    if (std::string_view("^#-!@").find(path[0]) != std::string_view::npos) path.erase(0, 1);
    bool plain = !path.empty() && path[0] == '/';
    for (char c : path)
      if (static_cast<unsigned char>(c) < 32) plain = false;
    if (plain)
      paths.push_back(path);
    else if (not_understood)
      not_understood->push_back(line);
  }
  return paths;
}

namespace {

// Makes the flag with its text whole: written into a file without a name that is
// then linked to the flag's name (never over another), so a run killed on the way
// leaves no flag or a whole one. Where the filesystem has no such files, created
// exclusively and then written.
int MakeFlag(const std::string& path, const std::string& text) {
  File file;
  if (file.CreateUnnamed(DirectoryPart(path)) == kDosOk) {
    if (int err = file.Write(text.data(), text.size())) return err;
    return file.LinkUnnamed(path);
  }
  if (int err = file.Create(path, ShareMode::kDenyNone, /*exclusive=*/true)) return err;
  file.Write(text.data(), text.size());
  return kDosOk;
}

}  // namespace

int BusyFlag::Make() {
  if (model_ && !model_->empty() && !model_failed_) {
    // The model is whole before it takes the flag's name: one link, refused
    // while the name is taken.
    int err = CurrentFileSystem().Link(*model_, path_);
    if (err == kDosOk || err == kDosFileExists) return err;
    model_failed_ = true;
  }
  return MakeFlag(path_, text_);
}

BusyFlag::Claim BusyFlag::Take(int tries, int wait_ms) {
  bool cleared = false;
  for (int attempt = 0; attempt < tries; ++attempt) {
    if (attempt > 0) Wait(wait_ms);
    int err = Make();
    if (err == kDosFileExists && !cleared && LeftByEndedRun(path_)) {
      // Ours, from a run that was killed while it held the node: nobody holds it.
      LogLine("* Removed busy flag " + path_ + " left by an ended run of ours");
      DeleteFile(path_);
      cleared = true;
      err = Make();
    }
    if (err == kDosFileExists) continue;
    if (err != kDosOk) return Claim::kFailed;
    held_ = true;
    return Claim::kClaimed;
  }
  return Claim::kBusy;
}

void BusyFlag::Release() {
  if (!held_) return;
  held_ = false;
  DeleteFile(path_);
}

long BusyFlag::AgeMinutes() const {
  struct stat st;
  if (::stat(path_.c_str(), &st) != 0) return 0;
  return static_cast<long>((std::time(nullptr) - st.st_mtime) / 60);
}

namespace {

// Our flag models in the outbound: ".zkflag-" + our process + "-" + a number.
constexpr char kFlagModelPrefix[] = ".zkflag-";
constexpr long long kFlagModelSeconds = 60;

}  // namespace

const std::string& BsoOutbound::FlagModel() {
  const long long now = static_cast<long long>(std::time(nullptr));
  if (!flag_model_.empty() && now - flag_model_made_ < kFlagModelSeconds &&
      now >= flag_model_made_)
    return flag_model_;
  DropFlagModel();
  if (flag_model_refused_ || config_.OutboundDir.empty()) return flag_model_;
  if (flag_models_ == 0) {
    // Those of our runs that were killed: nothing of theirs can be held any more.
    std::vector<std::string> names;
    if (ListFileNames(config_.OutboundDir, std::string(kFlagModelPrefix) + "*", &names) ==
        kDosOk)
      for (const std::string& name : names)
        if (LeftByEndedRun(config_.OutboundDir + name))
          DeleteFile(config_.OutboundDir + name);
  }
  const std::string path = config_.OutboundDir + kFlagModelPrefix +
                           std::to_string(::getpid()) + "-" + std::to_string(++flag_models_);
  if (MakeFlag(path, flag_text_) != kDosOk) {
    // No model here (a read-only or odd outbound): flags are made one by one.
    flag_model_refused_ = true;
    return flag_model_;
  }
  flag_model_ = path;
  flag_model_made_ = now;
  return flag_model_;
}

void BsoOutbound::DropFlagModel() {
  if (flag_model_.empty()) return;
  DeleteFile(flag_model_);
  flag_model_.clear();
}

bool BsoOutbound::CanCarry(const std::string& dir, const std::string& name) const {
  return (dir + name).find_first_of("\r\n") == std::string::npos;
}

BusyFlag::Claim BsoOutbound::TakeFlag(BusyFlag* flag, bool quiet_failure) {
  const bool busy_before = busy_.count(flag->path()) != 0;
  BusyFlag::Claim claim = flag->Take(busy_before ? 1 : kBusyTries, kBusyWaitMs);
  if (claim == BusyFlag::Claim::kBusy) {
    busy_.insert(flag->path());
    long age = flag->AgeMinutes();
    LogLine("! Busy flag " + flag->path() + " is held by another program (" +
            std::to_string(age) + " minutes old); left for the next run" +
            (age >= kOldFlagMinutes ? ", and for the mailer's own rules on old flags" : ""));
  } else if (claim == BusyFlag::Claim::kFailed && !quiet_failure) {
    LogLine("! Unable to create busy flag " + flag->path());
  }
  return claim;
}

BsoOutbound::AppendHandle& BsoOutbound::AppendHandle::operator=(
    AppendHandle&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

void BsoOutbound::AppendHandle::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

BsoOutbound::FlowState& BsoOutbound::FlowNow(const std::string& flow_path) {
  FlowState& state = flows_[flow_path];
  FlowStamp stamp;
  struct stat st;
  if (::stat(flow_path.c_str(), &st) == 0) stamp = StampFrom<FlowStamp>(st);
  state.size = stamp.size;
  if (state.stamp == stamp && stamp.size >= 0) return state;
  if (state.handle.fd() >= 0) --handles_;
  state = FlowState{};
  state.size = stamp.size;
  std::string text;
  if (stamp.size >= 0 && ReadWholeFile(flow_path, &text) == kDosOk) {
    std::vector<std::string> odd;
    std::vector<std::string> paths = FlowFilePaths(text, &odd);
    state.waiting.insert(paths.begin(), paths.end());
    for (const std::string& line : odd)
      LogLine("! Flow file " + flow_path + " has a line not understood, left as it is: " +
              line);
    state.ends_in_newline = text.empty() || text.back() == '\n';
    state.stamp = stamp;
  }
  return state;
}

BsoOutbound::NodeFiles& BsoOutbound::FilesOf(const NodeRecord& node) {
  const FidoAddress& a = node.NodeAddress;
  const char flavour = FlowFlavour(node.NodeFlags);
  const uint64_t address = (uint64_t{a.zone} << 48) | (uint64_t{a.net} << 32) |
                           (uint64_t{a.node} << 16) | a.point;
  auto [it, added] = node_files_.try_emplace({address, flavour});
  if (added) {
    it->second.flow =
        FlowFilePath(config_.OutboundDir, config_.Address[0].zone, a, node.NodeFlags);
    it->second.flag = BusyFlagPath(it->second.flow);
  }
  return it->second;
}

bool BsoOutbound::MakeReady(NodeFiles* files) {
  const std::string& outbound = config_.OutboundDir;
  if (outbound.empty() || !IsDirectory(outbound)) {
    ConsoleLine("Outbound directory not found: " + outbound);
    LogLine("! Outbound directory not found: " + outbound);
    return false;
  }
  const std::string dir = DirectoryPart(files->flow);
  if (!MakeDirectories(dir)) {
    ConsoleLine("Unable to create outbound directory " + dir);
    LogLine("! Unable to create outbound directory " + dir);
    return false;
  }
  files->ready = true;
  return true;
}

bool BsoOutbound::Send(const NodeRecord& node, const std::vector<std::string>& files,
                       SendReceipt* receipt) {
  NodeFiles& names = FilesOf(node);
  // The directories are checked once a run, and again when a flag cannot be made
  // in them (removed since).
  const bool checked_before = names.ready;
  if (!names.ready && !MakeReady(&names)) return false;
  BusyFlag flag(names.flag, flag_text_, &FlagModel());
  BusyFlag::Claim claim = TakeFlag(&flag, /*quiet_failure=*/checked_before);
  if (flag.model_failed()) DropFlagModel();  // gone, or another filesystem: made again
  if (claim == BusyFlag::Claim::kFailed && checked_before) {
    names.ready = false;
    if (!MakeReady(&names)) return false;
    claim = TakeFlag(&flag);
  }
  switch (claim) {
    case BusyFlag::Claim::kClaimed:
      break;
    case BusyFlag::Claim::kBusy:
      ConsoleLine("Outbound of " + AddressText(node.NodeAddress) + " is busy");
      receipt->busy = true;
      return false;
    case BusyFlag::Claim::kFailed:
      ConsoleLine("Unable to create busy flag " + flag.path());
      return false;
  }
  const std::string& flow = names.flow;
  FlowState& state = FlowNow(flow);
  const std::string& queued = files.back();
  if (state.waiting.count(queued)) {
    // Written by a run that ended before it noted the send: the node has it.
    LogLine("* " + queued + " already waits in " + flow);
    for (const std::string& f : files)
      if (f != queued) DeleteFile(f);
    return true;
  }
  const long long before = state.size;
  // After a cut line, ours start on a line of their own.
  std::string text = before > 0 && !state.ends_in_newline ? "\n" : "";
  for (const std::string& f : files) {
    bool own_tic = !config_.OutboundTicDir.empty() &&
                   f.compare(0, config_.OutboundTicDir.size(), config_.OutboundTicDir) == 0;
    text += (own_tic ? "^" : "") + f + "\n";
  }
  if (int err = AppendToFlow(flow, state, text)) {
    // Nothing half-written stays behind: the file is cut back to what it held.
    if (before < 0)
      DeleteFile(flow);
    else if (::truncate(flow.c_str(), before) != 0)
      LogLine("! Unable to cut back flow file " + flow);
    Forget(flow);
    ConsoleLine("Unable to write flow file " + flow);
    LogLine("! Unable to write flow file " + flow);
    LogIoError(err, flow);
    return false;
  }
  state.waiting.insert(files.begin(), files.end());
  state.ends_in_newline = true;
  receipt->items = {flow, text};
  return true;
}

int BsoOutbound::AppendToFlow(const std::string& flow, FlowState& state,
                              const std::string& text) {
  // The stamp of FlowNow is the file under the name now (we hold its flag): a
  // handle kept on that file appends to it.
  if (state.handle.fd() < 0 || state.stamp.size < 0) {
    if (state.handle.fd() >= 0) --handles_;
    if (handles_ >= kMaxAppendHandles) {
      for (auto& [path, other] : flows_) other.handle.Close();
      handles_ = 0;
    }
    int fd = ::open(flow.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
      state.handle.Close();
      return DosErrorFromErrno(errno, true);
    }
    state.handle.Adopt(fd);
    ++handles_;
  }
  if (int err = CurrentFileSystem().Write(state.handle.fd(), text.data(), text.size()))
    return err;
  struct stat st;
  if (::fstat(state.handle.fd(), &st) != 0) return DosErrorFromErrno(errno, true);
  state.stamp = StampFrom<FlowStamp>(st);
  state.size = state.stamp.size;
  return kDosOk;
}

void BsoOutbound::Forget(const std::string& flow) {
  auto it = flows_.find(flow);
  if (it == flows_.end()) return;
  if (it->second.handle.fd() >= 0) --handles_;
  flows_.erase(it);
}

void BsoOutbound::TakeBack(const SendReceipt& receipt) {
  if (receipt.items.size() != 2) return;
  const std::string& flow = receipt.items[0];
  const std::string& lines = receipt.items[1];
  Forget(flow);
  BusyFlag flag(BusyFlagPath(flow));
  if (TakeFlag(&flag) != BusyFlag::Claim::kClaimed) return;
  std::string text;
  if (ReadWholeFile(flow, &text) != kDosOk) return;
  size_t at = text.rfind(lines);
  if (at == std::string::npos) return;
  text.erase(at, lines.size());
  if (text.empty() || text == "\n")
    DeleteFile(flow);
  else if (ReplaceFileWhole(flow, text) != kDosOk)
    LogLine("! Unable to take the send back out of flow file " + flow);
}

bool BsoOutbound::ReadFlowFiles(std::set<std::string>* wanted, WantedAnswer* answer) {
  const std::string& outbound = config_.OutboundDir;
  if (outbound.empty() || !IsDirectory(outbound)) {
    answer->screen_line = "Unable to read the outbound directory, nothing deleted";
    answer->log_line =
        "! Unable to read the outbound directory " + outbound + ": nothing deleted";
    return false;
  }
  for (const std::string& flow : ListFlowFiles(outbound)) {
    BusyFlag flag(BusyFlagPath(flow), flag_text_, &FlagModel());
    const BusyFlag::Claim claim = TakeFlag(&flag);
    if (flag.model_failed()) DropFlagModel();
    if (claim != BusyFlag::Claim::kClaimed) {
      answer->screen_line = "A node's outbound is busy, nothing deleted";
      answer->log_line = "! Flow file " + flow + " is busy: nothing deleted";
      return false;
    }
    Forget(flow);  // read afresh: the mailer may have sent lines since
    const std::unordered_set<std::string>& paths = FlowNow(flow).waiting;
    wanted->insert(paths.begin(), paths.end());
  }
  return true;
}

WantedAnswer BsoOutbound::StillWanted(const std::string& dir,
                                      const std::vector<std::string>& names) {
  WantedAnswer answer;
  std::set<std::string> wanted;
  if (!ReadFlowFiles(&wanted, &answer)) return answer;
  answer.known = true;
  for (const std::string& name : names) answer.wanted.push_back(wanted.count(dir + name) != 0);
  return answer;
}

}  // namespace zk
