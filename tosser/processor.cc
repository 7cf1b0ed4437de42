// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "tosser/processor.h"

#include "core/config.h"
#include "core/console.h"
#include "core/halt.h"
#include "core/log.h"
#include "core/text.h"
#include "platform/dir.h"
#include "platform/dos_error.h"
#include "platform/test_hooks.h"
#include "tosser/areamgr_run.h"
#include "tosser/cleanup.h"
#include "tosser/dupe_check.h"
#include "tosser/program_run.h"
#include "tosser/run_state.h"
#include "tosser/toss.h"
#include "tosser/toss_context.h"

namespace zk {
namespace {

constexpr char kTicPattern[] = "*.TIC";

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
  ProcessingCounters& counters = run_.State().counters;
  std::vector<DirEntry> entries;
  // Links and special files are listed too: the pipeline reports and skips them.
  int err = FindEntries(dir, kTicPattern, &entries);
  if (err != kDosOk) {
    if (run_.AbortRequested()) {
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
    if (run_.AbortRequested()) {
      batch.Commit();
      LogLine("* User Abort!  ESC key was pressed...");
      LogLine(kind == ScanKind::kBad ? "* Zelkor did not totaly finish it's operation"
                                     : "* Zelkor! did not totaly finish it's operation");
      return false;
    }
    // A stop request ends the run once the work in hand is finished: the TICs
    // whose files went into their areas are entered in the databases first.
    if (StopRequested()) batch.Commit();
    HaltIfStopRequested();
    // The lines of one TIC go to the log together.
    LogBatch tic_lines;
    LogLine(" * Current Tic File: " + entry.name);
    run_.Display().ShowCounters(counters);
    TossContext ctx = run_.Context(command_line_.RunSwitches);
    ctx.batch = &batch;
    ProcessTic(ctx, entry, dir);
    if (counters.ToProcess > 0) --counters.ToProcess;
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
  ProcessingCounters& counters = run_.State().counters;
  counters = ProcessingCounters{};
  if (BitsSet(command_line_.RunSwitches, kSwitchTossBad)) {
    counters.ToProcess = CountTics(config.BadTicDir);
    ScanDirectory(config.BadTicDir, ScanKind::kBad);
    return;
  }
  // A directory whose configured path is empty is skipped.
  const std::string& inbound = config.InboundDir;
  const std::string& secure = config.SecInboundDir;
  uint16_t count = 0;
  if (!inbound.empty()) count += CountTics(inbound);
  if (!secure.empty()) count = static_cast<uint16_t>(count + CountTics(secure));
  counters.ToProcess = count;
  if (!inbound.empty() && !ScanDirectory(inbound, ScanKind::kInbound)) return;
  if (!secure.empty()) ScanDirectory(secure, ScanKind::kSecInbound);
}

void Processor::RunNotifyPass() {
  const TossContext run = run_.Context(command_line_.RunSwitches);
  const std::vector<std::string> addresses = NotifyArguments(run_.args());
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
    HaltIfStopRequested();
    FidoAddress address;
    if (ReadNotifyAddress(text, &address)) NotifyNodeOfRun(run, address);
  }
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
  run_.OpenStatusScreen(" Zelkor v1.0.g2", "TIC file Procceser for WildCat v4");
  run_.RemoveStaleTemporaries();
  FailIfTestAsks();

  // A stop signal ends the run between steps and between TIC files.
  const uint16_t commands = command_line_.RunCommands;
  HaltIfStopRequested();
  if (BitsSet(commands, kCommandAreaMgr)) {
    run_.Display().ShowAreaMgrBox();
    RunAreaManagerOfRun(run_.Context(command_line_.RunSwitches));
    HaltIfStopRequested();
  }
  if (BitsSet(commands, kCommandFile)) {
    run_.Display().ShowTicBox();
    const ConfigRecord& config = run_.config();
    DeleteOldOutboundTics(config.OutboundTicDir, run_.Outbound());
    DeleteSentQueueFiles(config.QueueDir, run_.Outbound());
    run_.Dupes().Purge();
    ConsoleLine("");
    ConsoleLine("Now Proccessing Tic files!");
    RunInboundScan();
    ReportDuplicates();
    HaltIfStopRequested();
  }
  if (BitsSet(commands, kCommandNotify)) RunNotifyPass();
  HaltProgram(run_.State().exit_level);
}

}  // namespace

int RunZelkor(int argc, char** argv) {
  // The run's state lives to the end of the process: the exit procedure uses it.
  static Processor* processor = new Processor(argc, argv);
  return processor->Run();
}

}  // namespace zk
