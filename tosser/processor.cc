#include "tosser/processor.h"

#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include "db/areadb.h"
#include "isam/isam.h"
#include "core/config.h"
#include "core/console.h"
#include "core/halt.h"
#include "core/log.h"
#include "db/nodedb.h"
#include "core/shared_file.h"
#include "core/text.h"
#include "platform/dir.h"
#include "platform/dos_error.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "tosser/cleanup.h"
#include "tosser/run_state.h"
#include "tosser/status_screen.h"
#include "tosser/toss.h"
#include "tosser/toss_context.h"
#include "wildcat/makewild.h"

namespace zk {
namespace {

struct Word {
  const char* text;
  uint16_t bit;
};
constexpr Word kCommands[] = {
    {"FILE", kCommandFile}, {"AREAMGR", kCommandAreaMgr}, {"NOTIFY", kCommandNotify}};
constexpr Word kSwitches[] = {{"-TOSSBAD", kSwitchTossBad},
                              {"-UPDATEANNOUNCE", kSwitchUpdateAnnounce},
                              {"-NOCRC", kSwitchNoCrc}};

constexpr char kTicPattern[] = "*.TIC";
constexpr size_t kAddressPartDigits = 6;

bool MatchWord(const std::string& upper, const Word (&table)[3], uint16_t* bits) {
  for (const Word& w : table) {
    if (upper == w.text) {
      SetBits(*bits, w.bit);
      return true;
    }
  }
  return false;
}

bool IsAddressText(std::string_view text) {
  for (char c : text)
    if (c < '.' || c > ':') return false;
  return true;
}

// One part of a notify address: at most six characters are read, all digits.
bool ReadAddressPart(std::string_view text, uint16_t* value) {
  text = text.substr(0, kAddressPartDigits);
  if (text.empty()) return false;
  uint32_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint32_t>(c - '0');
  }
  if (v > 0xFFFF) return false;
  *value = static_cast<uint16_t>(v);
  return true;
}

// ---------------------------------------------------------------------------
// Steps that other parts of the suite fill in. Until they are built each one
// says so in the activity log; none of them pretends to have done its work.

enum class DatabaseOpen { kOk, kAreaFailed, kNodeFailed };

// The run's open databases, from start-up until the exit procedure; the TIC
// pipeline reaches them through the run's TossContext.
std::unique_ptr<AreaDatabase> area_db;
std::unique_ptr<NodeDatabase> node_db;

// Opens ALLAREAS and ALLNODES in DataDir (the area database first), creating a
// missing pair silently: save mode when SaveMode is 2, network mode when NetType
// is not 0.
DatabaseOpen OpenAreaAndNodeDatabases(const ConfigRecord& config,
                                      const MakewildRecord& makewild) {
  bool save = makewild.SaveMode == 2, network = makewild.NetType != 0;
  area_db = AreaDatabase::OpenIn(config.DataDir, save, network);
  if (!area_db) return DatabaseOpen::kAreaFailed;
  node_db = NodeDatabase::OpenIn(config.DataDir, save, network);
  if (!node_db) return DatabaseOpen::kNodeFailed;
  return DatabaseOpen::kOk;
}

// Closes what OpenAreaAndNodeDatabases opened, the node database first.
void CloseAreaDatabase() {
  if (area_db) area_db->Done();
  area_db.reset();
}
void CloseNodeDatabase() {
  if (node_db) node_db->Done();
  node_db.reset();
}

void CloseAreaAndNodeDatabases() {
  LogLine("$ Closing Node Database");
  CloseNodeDatabase();
  LogLine("$ Closing Area Database");
  CloseAreaDatabase();
}

void RunAreaManager() { LogLine("! Area manager is not available in this build"); }

void NotifyAllDownlinks() { LogLine("! Notify is not available in this build"); }

void NotifyNode(const FidoAddress& address) {
  LogLine("! Notify of " + AddressText(address) + " is not available in this build");
}

// ---------------------------------------------------------------------------

// What the run holds, so that every end gives back exactly that.
class Processor {
 public:
  Processor(int argc, char** argv) : program_path_(ProgramPath(argv[0])) {
    for (int i = 1; i < argc; ++i) args_.emplace_back(argv[i]);
  }

  int Run();

 private:
  void ClaimConfiguration();
  void CheckVersion();
  void RegisterWithWildcat();
  void OpenActivityLog();
  void OpenDatabases();
  void InstallFullExitProcedure();

  void RunInboundScan();
  enum class ScanKind { kInbound, kSecInbound, kBad };
  bool ScanDirectory(const std::string& dir, ScanKind kind);
  void RunNotifyPass();

  // What the TIC pipeline works with; valid once the databases are open.
  TossContext TossContextOfRun() const;

  void ExitProcedure(const ExitInfo& info);
  void LogExit(const ExitInfo& info);
  void CloseNodeInfo();
  void ReleaseFlag();
  [[noreturn]] void EndStartUp(int level);
  std::string ErrorLogPath() const { return HomeDir() + "ERROR.LOG"; }

  std::string program_path_;
  std::vector<std::string> args_;
  CommandLine command_line_;
  std::string config_file_;
  ConfigRecord config_;
  bool flag_held_ = false;
  MakewildRecord makewild_;
  File nodeinfo_;
};

TossContext Processor::TossContextOfRun() const {
  TossContext ctx;
  ctx.config = &config_;
  ctx.makewild = &makewild_;
  ctx.areas = area_db.get();
  ctx.nodes = node_db.get();
  ctx.switches = command_line_.RunSwitches;
  ctx.home_dir = HomeDir();
  return ctx;
}

void Processor::ReleaseFlag() {
  if (!flag_held_) return;
  flag_held_ = false;
  ReleaseConfig(config_file_, false, config_);
}

void Processor::CloseNodeInfo() {
  // A plain close: a failing close must not keep the exit procedure from
  // releasing the flag.
  if (nodeinfo_.IsOpen()) nodeinfo_.Close();
}

// The ends before the exit procedure is installed give back what start-up took.
void Processor::EndStartUp(int level) {
  CloseNodeInfo();
  ReleaseFlag();
  HaltProgram(level);
}

void Processor::ClaimConfiguration() {
  LocateConfig(program_path_, &config_);
  config_file_ = ResolveName(HomeDir(), "ZKCONFIG.DAT");
  flag_held_ = true;
  // Until the exit procedure proper is installed, a fatal end of start-up (an
  // unreadable MAKEWILD.DAT, a NODEINFO.DAT that cannot be opened) or a run-time
  // error still gives the flag back.
  InstallExitProc([this](const ExitInfo&) {
    CloseNodeInfo();
    ReleaseFlag();
    Console().NewLine();
  });
  InstallRunTimeErrorHandlers();
}

void Processor::CheckVersion() {
  if (VersionMatches(config_)) return;
  WriteErrorLog(ErrorLogPath(), program_path_, "Wrong ZKCONFIG.DAT version!");
  ConsoleLine("");
  ConsoleWrite("\a");
  ConsoleLine("The ZKCONFIG.DAT file in this directory is of the wrong version!");
  ConsoleLine("This could be because you have not run the UPDATE utility yet.");
  ConsoleLine(
      "If this is not the case please contact Aurek Dossel for more information.");
  EndStartUp(1);
}

void Processor::RegisterWithWildcat() {
  if (!ReadMakewild(config_.WildCatHome, &makewild_) ||
      !StartDatabaseKit(makewild_.NetType)) {
    WriteErrorLog(ErrorLogPath(), program_path_, "Could not register files!");
    EndStartUp(1);
  }
  OpenShared(nodeinfo_, makewild_.NodeInfoDir + "NODEINFO.DAT");
}

void Processor::OpenActivityLog() {
  if (OpenLog(config_.LogFile, kProgramVersion, args_)) return;
  CloseNodeInfo();
  Console().ClearScreen();
  WriteErrorLog(ErrorLogPath(), program_path_, "Unable to open LOG file!");
  ConsoleWrite("Fatal Error - Unable to open Log File: " + config_.LogFile + " Code - 1");
  EndStartUp(1);
}

void Processor::OpenDatabases() {
  DatabaseOpen result = OpenAreaAndNodeDatabases(config_, makewild_);
  if (result == DatabaseOpen::kOk) return;
  Console().ClearScreen();
  const char* name =
      result == DatabaseOpen::kAreaFailed ? "ALLAREAS.DAT" : "ALLNODES.DAT";
  ConsoleWrite("Fatal Error - Unable to open file: " + config_.DataDir + name +
               " Code - 1");
  // The log says it too, with the kit's status for a damaged pair, before its
  // closing entry.
  LogLine("! Unable to open file: " + config_.DataDir + name);
  if (int status = isam::IsamError();
      status == isam::kCorruptData || status == isam::kCorruptIndex)
    LogLine("! Database status: " + std::to_string(status));
  if (result == DatabaseOpen::kNodeFailed) CloseAreaDatabase();
  CloseNodeInfo();
  CloseLog();
  EndStartUp(1);
}

void Processor::InstallFullExitProcedure() {
  InstallExitProc([this](const ExitInfo& info) { ExitProcedure(info); });
}

void Processor::LogExit(const ExitInfo& info) {
  if (!info.run_time_error) {
    LogLine("* Zelkor Exited with ErrorLevel #" + std::to_string(info.exit_code));
    return;
  }
  LogLine("% Run Time Error Occured!");
  LogLine("% Memory Address : " + std::to_string(info.address_high) + ":" +
          std::to_string(info.address_low));
  LogLine("% Error Code     : " + std::to_string(info.exit_code));
  LogRunErrorDesc(info.exit_code);
  LogLine("% " + program_path_ + " terminated abnormaly");
}

void Processor::ExitProcedure(const ExitInfo& info) {
  LogExit(info);
  CloseAreaAndNodeDatabases();
  LogLine("$ Unregistering");
  CloseNodeInfo();
  LogLine("$ DeInitalizing Windows");
  CloseStatusScreen();
  LogLine("$ Unlocking and closing ZKCONFIG.DAT");
  ReleaseFlag();
  LogLine("$ Closing LogFile");
  CloseLog();
  Console().NewLine();
}

// Scans one directory for TIC files. False when the run is to end here.
bool Processor::ScanDirectory(const std::string& dir, ScanKind kind) {
  const std::string pattern = dir + kTicPattern;
  std::vector<DirEntry> entries;
  // Links and special files are listed too: the pipeline reports and skips them.
  int err = FindEntries(dir, kTicPattern, &entries);
  if (err != kDosOk) {
    if (AbortRequested()) {
      LogLine("* User Abort!  ESC key was pressed...");
      LogLine("* Zelkor! did not totaly finish it's operation");
      return false;
    }
    if (err == kDosNoMoreFiles) {
      LogLine("* No Tic files to Process!");
      return kind == ScanKind::kInbound;
    }
    LogIoError(err, pattern);
    return false;
  }
  for (const DirEntry& entry : entries) {
    if (AbortRequested()) {
      LogLine("* User Abort!  ESC key was pressed...");
      LogLine(kind == ScanKind::kBad ? "* Zelkor did not totaly finish it's operation"
                                     : "* Zelkor! did not totaly finish it's operation");
      return false;
    }
    LogLine(" * Current Tic File: " + entry.name);
    ShowCounters(Counters());
    ProcessTic(TossContextOfRun(), entry, dir);
    if (Counters().ToProcess > 0) --Counters().ToProcess;
  }
  return true;
}

uint16_t CountTics(const std::string& dir) {
  std::vector<DirEntry> entries;
  FindEntries(dir, kTicPattern, &entries);
  return static_cast<uint16_t>(entries.size());
}

void Processor::RunInboundScan() {
  Counters() = ProcessingCounters{};
  if (BitsSet(command_line_.RunSwitches, kSwitchTossBad)) {
    Counters().ToProcess = CountTics(config_.BadTicDir);
    ScanDirectory(config_.BadTicDir, ScanKind::kBad);
    return;
  }
  // A directory whose configured path is empty is skipped.
  const std::string& inbound = config_.InboundDir;
  const std::string& secure = config_.SecInboundDir;
  uint16_t count = 0;
  if (!inbound.empty()) count += CountTics(inbound);
  if (!secure.empty()) count = static_cast<uint16_t>(count + CountTics(secure));
  Counters().ToProcess = count;
  if (!inbound.empty() && !ScanDirectory(inbound, ScanKind::kInbound)) return;
  if (!secure.empty()) ScanDirectory(secure, ScanKind::kSecInbound);
}

void Processor::RunNotifyPass() {
  if (args_.size() == 1) {
    LogLine("* Sending all downlinks NOTIFY");
    ConsoleLine("");
    ConsoleLine("Sending NOTIFY to all downlinks");
    NotifyAllDownlinks();
    return;
  }
  LogLine("* Sending some downlinks NOTIFY");
  ConsoleLine("");
  ConsoleLine("Sending NOTIFY to some downlinks");
  for (size_t i = 1; i < args_.size(); ++i) {
    FidoAddress address;
    if (ReadNotifyAddress(args_[i], &address)) NotifyNode(address);
  }
}

// A hidden hook for the tests of the run-time-error path: with ZK_TEST_CRASH set
// to "signal" or "exception" the run fails right after start-up. Unset, as in
// every installation, it does nothing.
void TestCrashHook() {
  const char* crash = std::getenv("ZK_TEST_CRASH");
  if (!crash) return;
  std::string_view kind = crash;
  if (kind == "signal") std::raise(SIGSEGV);
  if (kind == "exception") throw std::runtime_error("test crash");
}

int Processor::Run() {
  ShowBanner();
  LoadCountryCase();
  command_line_ = ParseCommandLine(args_);
  if (!command_line_.valid) {
    ShowInvalidCommandLine();
    Console().NewLine();
    Console().Flush();
    return 0;
  }
  InstallExitProc([](const ExitInfo&) { Console().NewLine(); });
  ClaimConfiguration();
  CheckVersion();
  RegisterWithWildcat();
  OpenActivityLog();
  OpenDatabases();
  InstallFullExitProcedure();
  OpenStatusScreen(" Zelkor v1.0.g2", "TIC file Procceser for WildCat v4");
  TestCrashHook();

  const uint16_t commands = command_line_.RunCommands;
  if (BitsSet(commands, kCommandAreaMgr)) {
    ShowAreaMgrBox();
    RunAreaManager();
  }
  if (BitsSet(commands, kCommandFile)) {
    ShowTicBox();
    DeleteOldOutboundTics(config_.OutboundTicDir, config_.NetMailDir);
    DeleteSentQueueFiles(config_.QueueDir, config_.NetMailDir);
    ConsoleLine("");
    ConsoleLine("Now Proccessing Tic files!");
    RunInboundScan();
  }
  if (BitsSet(commands, kCommandNotify)) RunNotifyPass();
  HaltProgram(0);
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  if (args.empty()) return cl;
  bool matched_any = false;
  for (const std::string& arg : args) {
    const std::string upper = UpCaseText(arg);
    bool matched = MatchWord(upper, kCommands, &cl.RunCommands) ||
                   MatchWord(upper, kSwitches, &cl.RunSwitches);
    if (!matched && !(cl.RunCommands == kCommandNotify && IsAddressText(arg))) return cl;
    matched_any = matched_any || matched;
    if (BitsSet(cl.RunCommands, kCommandNotify) && cl.RunCommands != kCommandNotify)
      return cl;
  }
  cl.valid = matched_any;
  return cl;
}

bool ReadNotifyAddress(std::string_view text, FidoAddress* address) {
  size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  size_t slash = text.find('/', colon + 1);
  if (slash == std::string_view::npos) return false;
  size_t dot = text.find('.', slash + 1);
  FidoAddress a;
  std::string_view node = dot == std::string_view::npos
                              ? text.substr(slash + 1)
                              : text.substr(slash + 1, dot - slash - 1);
  if (!ReadAddressPart(text.substr(0, colon), &a.zone) ||
      !ReadAddressPart(text.substr(colon + 1, slash - colon - 1), &a.net) ||
      !ReadAddressPart(node, &a.node))
    return false;
  if (dot != std::string_view::npos && !ReadAddressPart(text.substr(dot + 1), &a.point))
    return false;
  *address = a;
  return true;
}

void ShowBanner() {
  ConsoleLine(std::string(kProgramName) + " v" + kProgramVersion +
              ".  - Tic Processor for WildCat v4.+");
  ConsoleLine("Copyright (c) the Zelkor developers.  Free software for FidoNet sysops.");
}

void ShowInvalidCommandLine() {
  ConsoleLine("");
  ConsoleLine("\a  Invalid Commandline Parameter.");
  ConsoleLine("");
  ConsoleLine("Valid Commands :");
  ConsoleLine("");
  ConsoleLine("  FILE             - Process inbound TIC files");
  ConsoleLine("  AreaMgr          - Process Area Manager requests");
  ConsoleLine("  NOTIFY           - Send status to all downlinks");
  ConsoleLine("");
  ConsoleLine("");
  ConsoleLine("Valid Switches : ");
  ConsoleLine("");
  ConsoleLine("  -TossBad         - Process TIC files in Bad Directory");
  ConsoleLine("  -UpdateAnnounce  - Add processed TIC file to Announce Database");
  ConsoleLine("  -NoCrc           - Disables CRC validation of incoming files");
  ConsoleLine("");
  ConsoleLine("");
}

int RunZelkor(int argc, char** argv) {
  // The run's state lives to the end of the process: the exit procedure uses it.
  static Processor* processor = new Processor(argc, argv);
  return processor->Run();
}

}  // namespace zk
