// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "tosser/program_run.h"

#include <algorithm>
#include <set>

#include "core/console.h"
#include "core/log.h"
#include "core/shared_file.h"
#include "core/version.h"
#include "db/keyeddb.h"
#include "isam/isam.h"
#include "platform/dir.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "tosser/status_screen.h"
#include "wildcat/filearea.h"

namespace zk {

ProgramRun::ProgramRun(const char* argv0, std::vector<std::string> args,
                       ProgramIdentity identity)
    : program_path_(ProgramPath(argv0)), args_(std::move(args)), identity_(identity) {}

TossContext ProgramRun::Context(uint16_t switches) {
  TossContext ctx;
  ctx.config = &config_;
  ctx.makewild = &makewild_;
  ctx.areas = areas_.get();
  ctx.nodes = nodes_.get();
  ctx.switches = switches;
  ctx.home_dir = HomeDir();
  ctx.dupes = dupes_.get();
  ctx.state = state_.get();
  ctx.outbound = outbound_.get();
  ctx.file_areas = file_areas_.get();
  ctx.run_later = run_later_.get();
  ctx.display = &Display();
  return ctx;
}

void ProgramRun::ErrorLogEntry(const std::string& text) const {
  if (identity_.writes_error_log)
    WriteErrorLog(HomeDir() + "ERROR.LOG", program_path_, text);
}

void ProgramRun::ReleaseFlag() {
  if (!flag_held_) return;
  flag_held_ = false;
  ReleaseConfig(config_file_, false, config_);
}

void ProgramRun::CloseNodeInfo() {
  // A plain close: a failing close must not keep the exit procedure from
  // releasing the flag.
  if (nodeinfo_.IsOpen()) nodeinfo_.Close();
}

// The ends before the exit procedure is installed give back what start-up took.
void ProgramRun::EndStartUp(int level) {
  CloseNodeInfo();
  ReleaseFlag();
  HaltProgram(level);
}

void ProgramRun::ClaimConfiguration() {
  ConfigClaim claim = LocateConfig(program_path_, &config_);
  if (claim.stale_cleared) stale_flag_owner_ = claim.owner_found;
  config_file_ = ResolveName(HomeDir(), "ZKCONFIG.DAT");
  flag_held_ = true;
  outbound_ = MakeOutbound(config_);
  // Until the exit procedure proper is installed, a fatal end of start-up (an
  // unreadable MAKEWILD.DAT, a NODEINFO.DAT that cannot be opened) or a run-time
  // error still gives the flag back.
  InstallExitProc([this](const ExitInfo&) {
    CloseNodeInfo();
    ReleaseFlag();
    Console().NewLine();
  });
  InstallRunTimeErrorHandlers();
  InstallStopSignalHandlers();
}

void ProgramRun::CheckVersion() {
  if (VersionMatches(config_)) return;
  ErrorLogEntry("Wrong ZKCONFIG.DAT version!");
  ConsoleLine("");
  ConsoleWrite("\a");
  ConsoleLine("The ZKCONFIG.DAT file in this directory is of the wrong version!");
  ConsoleLine("This could be because you have not run the UPDATE utility yet.");
  ConsoleLine(
      "If this is not the case please contact Aurek Dossel for more information.");
  EndStartUp(1);
}

void ProgramRun::RegisterWithWildcat() {
  if (!ReadMakewild(config_.WildCatHome, &makewild_) ||
      !StartDatabaseKit(makewild_.NetType)) {
    ErrorLogEntry("Could not register files!");
    EndStartUp(1);
  }
  OpenShared(nodeinfo_, makewild_.NodeInfoDir + "NODEINFO.DAT");
}

void ProgramRun::OpenActivityLog() {
  if (OpenLog(config_.LogFile, kProgramVersion, args_)) {
    if (stale_flag_owner_) LogLine("! " + StaleFlagText(stale_flag_owner_));
    return;
  }
  CloseNodeInfo();
  Console().ClearScreen();
  ErrorLogEntry("Unable to open LOG file!");
  ConsoleWrite("Fatal Error - Unable to open Log File: " + config_.LogFile + " Code - 1");
  EndStartUp(1);
}

// Opens ALLAREAS and ALLNODES in DataDir (the area database first), creating a
// missing pair silently: save mode when SaveMode is 2, network mode when NetType
// is not 0. The run's lookups of areas and nodes are answered from memory while
// the pairs stay unchanged (KeyedDatabase::FindRecord).
void ProgramRun::OpenDatabases() {
  bool save = makewild_.SaveMode == 2, network = makewild_.NetType != 0;
  const char* failed = nullptr;
  areas_ = AreaDatabase::OpenIn(config_.DataDir, save, network);
  if (!areas_) {
    failed = "ALLAREAS.DAT";
  } else {
    nodes_ = NodeDatabase::OpenIn(config_.DataDir, save, network);
    if (!nodes_) failed = "ALLNODES.DAT";
  }
  if (!failed) {
    areas_->RememberLookups(true);
    nodes_->RememberLookups(true);
    dupes_ = std::make_unique<DupeCheck>(config_, makewild_);
    return;
  }
  Console().ClearScreen();
  ConsoleWrite("Fatal Error - Unable to open file: " + config_.DataDir + failed +
               " Code - 1");
  // The log says it too, with the kit's status for a damaged pair, before its
  // closing entry.
  LogLine("! Unable to open file: " + config_.DataDir + failed);
  if (int status = isam::IsamError();
      status == isam::kCorruptData || status == isam::kCorruptIndex)
    LogLine("! Database status: " + std::to_string(status));
  CloseNodeDatabase();
  CloseAreaDatabase();
  CloseNodeInfo();
  CloseLog();
  EndStartUp(1);
}

void ProgramRun::CloseNodeDatabase() {
  if (nodes_) nodes_->Done();
  nodes_.reset();
}

void ProgramRun::CloseAreaDatabase() {
  if (areas_) areas_->Done();
  areas_.reset();
}

void ProgramRun::RemoveStaleTemporaries() const {
  const ConfigRecord& c = config_;
  std::vector<std::string> dirs = {HomeDir(),          c.DataDir,        c.WorkDir,
                                   c.QueueDir,         c.OutboundTicDir, c.NetMailDir,
                                   c.InboundDir,       c.SecInboundDir,  c.BadTicDir,
                                   makewild_.FileDbDir, DirectoryPart(c.LogFile),
                                   DirectoryPart(c.AliasFile), DirectoryPart(c.RunLaterFile)};
  // The BBS file areas our echoes feed: a copy across filesystems into one of them
  // is made under a temporary name there.
  std::set<uint16_t> file_areas;
  if (areas_) {
    uint32_t ref = 0;
    std::string key;
    areas_->ClearKey(AreaKey::kByTag);
    while (areas_->NextKey(AreaKey::kByTag, &ref, &key))
      if (uint16_t n = areas_->ReadArea(ref).WcFileArea; n != 0) file_areas.insert(n);
  }
  for (uint16_t n : file_areas) {
    FileAreaRecord fa;
    if (ReadFileArea(c.WildCatHome, n, &fa)) dirs.push_back(fa.AreaPath);
  }
  std::sort(dirs.begin(), dirs.end());
  dirs.erase(std::unique(dirs.begin(), dirs.end()), dirs.end());
  for (const std::string& dir : dirs) {
    if (dir.empty()) continue;
    std::vector<std::string> removed;
    zk::RemoveStaleTemporaries(dir, &removed);
    if (!removed.empty())
      LogLine("* Removed " + std::to_string(removed.size()) +
              " temporary file(s) an earlier run left in " + dir);
  }
}

void ProgramRun::InstallExitProcedure() {
  InstallExitProc([this](const ExitInfo& info) { ExitProcedure(info); });
}

void ProgramRun::LogExit(const ExitInfo& info) {
  if (info.stop_signal)
    LogLine(
        std::string("* ") + identity_.name + " stopped by " +
        StopSignalName(info.stop_signal) +
        (info.stopped_at_once ? ", a second one: at once" : ", after the work in hand"));
  if (!info.run_time_error) {
    LogLine(std::string("* ") + identity_.name + " Exited with ErrorLevel #" +
            std::to_string(info.exit_code));
    return;
  }
  LogLine(std::string("! Run Time Error ") + std::to_string(info.exit_code) +
          (info.cause ? std::string(": ") + info.cause : std::string()));
  LogLine("% Run Time Error Occured!");
  LogLine("% Memory Address : " + std::to_string(info.address_high) + ":" +
          std::to_string(info.address_low));
  LogLine("% Error Code     : " + std::to_string(info.exit_code));
  LogRunErrorDesc(info.exit_code);
  LogLine("% " + program_path_ + " terminated abnormaly");
}

void ProgramRun::ExitProcedure(const ExitInfo& info) {
  LogExit(info);
  outbound_.reset();  // what it keeps in the outbound for the run goes with it
  if (dupes_) dupes_->Close();
  LogLine("$ Closing Node Database");
  CloseNodeDatabase();
  LogLine("$ Closing Area Database");
  CloseAreaDatabase();
  LogLine("$ Unregistering");
  CloseNodeInfo();
  LogLine("$ DeInitalizing Windows");
  screen_.Close();
  LogLine("$ Unlocking and closing ZKCONFIG.DAT");
  ReleaseFlag();
  LogLine("$ Closing LogFile");
  CloseLog();
  Console().NewLine();
}

void ProgramRun::OpenStatusScreen(std::string_view title, std::string_view subtitle) {
  screen_.Open(title, subtitle, state_->abort_requested);
}

bool ProgramRun::AbortRequested() {
  screen_.SettleKeys();
  return state_->abort_requested;
}

}  // namespace zk
