#include "tosser/processor.h"

#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include "core/config.h"
#include "core/console.h"
#include "core/halt.h"
#include "core/log.h"
#include "core/text.h"
#include "platform/dir.h"
#include "platform/dos_error.h"
#include "tosser/areamgr_run.h"
#include "tosser/cleanup.h"
#include "tosser/dupe_check.h"
#include "tosser/program_run.h"
#include "tosser/run_state.h"
#include "tosser/status_screen.h"
#include "tosser/toss.h"
#include "tosser/toss_context.h"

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

// The addresses of the notify pass, as typed: with NOTIFY alone every argument
// after the first; with other commands (FILE AREAMGR NOTIFY) the address texts.
std::vector<std::string> NotifyArguments(const std::vector<std::string>& args,
                                         uint16_t commands) {
  if (commands == kCommandNotify) return {args.begin() + 1, args.end()};
  std::vector<std::string> addresses;
  for (const std::string& a : args)
    if (IsAddressText(a)) addresses.push_back(a);
  return addresses;
}

// ---------------------------------------------------------------------------

// The processor's run: the shared start-up and exit procedure, and the work its
// command words select.
class Processor {
 public:
  Processor(int argc, char** argv)
      : run_(argv[0], std::vector<std::string>(argv + 1, argv + argc),
             ProgramIdentity{"Zelkor", /*writes_error_log=*/true}) {}

  int Run();

 private:
  void RunInboundScan();
  enum class ScanKind { kInbound, kSecInbound, kBad };
  bool ScanDirectory(const std::string& dir, ScanKind kind);
  void RunNotifyPass();
  void ReportDuplicates();

  ProgramRun run_;
  CommandLine command_line_;
};

// The duplicates the run caught, in its totals (nothing when it caught none).
void Processor::ReportDuplicates() {
  int caught = run_.Dupes().Caught();
  if (caught == 0) return;
  std::string line = "Duplicate files caught: " + std::to_string(caught);
  ConsoleLine(line);
  LogLine("* " + line);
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
  // The TICs of this scan are committed to the file databases in batches; what
  // waits is committed before the scan ends, whichever way it ends.
  TossBatch batch;
  for (const DirEntry& entry : entries) {
    if (AbortRequested()) {
      batch.Commit();
      LogLine("* User Abort!  ESC key was pressed...");
      LogLine(kind == ScanKind::kBad ? "* Zelkor did not totaly finish it's operation"
                                     : "* Zelkor! did not totaly finish it's operation");
      return false;
    }
    LogLine(" * Current Tic File: " + entry.name);
    ShowCounters(Counters());
    TossContext ctx = run_.Context(command_line_.RunSwitches);
    ctx.batch = &batch;
    ProcessTic(ctx, entry, dir);
    if (Counters().ToProcess > 0) --Counters().ToProcess;
  }
  batch.Commit();
  return true;
}

uint16_t CountTics(const std::string& dir) {
  std::vector<DirEntry> entries;
  FindEntries(dir, kTicPattern, &entries);
  return static_cast<uint16_t>(entries.size());
}

void Processor::RunInboundScan() {
  const ConfigRecord& config = run_.config();
  Counters() = ProcessingCounters{};
  if (BitsSet(command_line_.RunSwitches, kSwitchTossBad)) {
    Counters().ToProcess = CountTics(config.BadTicDir);
    ScanDirectory(config.BadTicDir, ScanKind::kBad);
    return;
  }
  // A directory whose configured path is empty is skipped.
  const std::string& inbound = config.InboundDir;
  const std::string& secure = config.SecInboundDir;
  uint16_t count = 0;
  if (!inbound.empty()) count += CountTics(inbound);
  if (!secure.empty()) count = static_cast<uint16_t>(count + CountTics(secure));
  Counters().ToProcess = count;
  if (!inbound.empty() && !ScanDirectory(inbound, ScanKind::kInbound)) return;
  if (!secure.empty()) ScanDirectory(secure, ScanKind::kSecInbound);
}

void Processor::RunNotifyPass() {
  const TossContext run = run_.Context(command_line_.RunSwitches);
  const std::vector<std::string> addresses =
      NotifyArguments(run_.args(), command_line_.RunCommands);
  if (addresses.empty()) {
    LogLine("* Sending all downlinks NOTIFY");
    ConsoleLine("");
    ConsoleLine("Sending NOTIFY to all downlinks");
    NotifyAllNodesOfRun(run);
    return;
  }
  LogLine("* Sending some downlinks NOTIFY");
  ConsoleLine("");
  ConsoleLine("Sending NOTIFY to some downlinks");
  for (const std::string& text : addresses) {
    FidoAddress address;
    if (ReadNotifyAddress(text, &address)) NotifyNodeOfRun(run, address);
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
  command_line_ = ParseCommandLine(run_.args());
  if (!command_line_.valid) {
    ShowInvalidCommandLine();
    Console().NewLine();
    Console().Flush();
    return 0;
  }
  InstallExitProc([](const ExitInfo&) { Console().NewLine(); });
  run_.ClaimConfiguration();
  run_.CheckVersion();
  run_.RegisterWithWildcat();
  run_.OpenActivityLog();
  run_.OpenDatabases();
  run_.InstallExitProcedure();
  OpenStatusScreen(" Zelkor v1.0.g2", "TIC file Procceser for WildCat v4");
  TestCrashHook();

  const uint16_t commands = command_line_.RunCommands;
  if (BitsSet(commands, kCommandAreaMgr)) {
    ShowAreaMgrBox();
    RunAreaManagerOfRun(run_.Context(command_line_.RunSwitches));
  }
  if (BitsSet(commands, kCommandFile)) {
    ShowTicBox();
    const ConfigRecord& config = run_.config();
    DeleteOldOutboundTics(config.OutboundTicDir, config.NetMailDir);
    DeleteSentQueueFiles(config.QueueDir, config.NetMailDir);
    run_.Dupes().Purge();
    ConsoleLine("");
    ConsoleLine("Now Proccessing Tic files!");
    RunInboundScan();
    ReportDuplicates();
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
  ConsoleLine(kMakersNotice);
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
