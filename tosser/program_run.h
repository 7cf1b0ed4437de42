// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

// ProgramRun: the start-up sequence and the exit procedure that Zelkor and ZkHatch
// share.
//
// A run claims three shared resources in this order: the in-use flag of
// ZKCONFIG.DAT, a handle on Wildcat!'s NODEINFO.DAT, then the area and node
// databases; it gives them back in the reverse order. The steps below are called
// in order by the program; each failing step ends the program with its error
// level after giving back what was taken so far (1 for a wrong version, a failed
// registration, a log or database that cannot be opened). Once
// InstallExitProcedure has run, every end of the run, normal, fatal or a run-time
// error, passes through one exit procedure that logs the exit, closes everything
// and releases the flag.
//
// The two programs differ only in the name of their exit line ("* Zelkor Exited
// with ErrorLevel #0") and in ERROR.LOG: the hatch program writes no entries there.
//
// One ProgramRun per process, living to its end: the exit procedure uses it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/config.h"
#include "core/halt.h"
#include "db/areadb.h"
#include "db/nodedb.h"
#include "platform/file.h"
#include "send/outbound.h"
#include "tosser/dupe_check.h"
#include "tosser/lists.h"
#include "tosser/run_state.h"
#include "tosser/status_screen.h"
#include "tosser/toss_context.h"
#include "wildcat/filearea.h"
#include "wildcat/makewild.h"

namespace zk {

struct ProgramIdentity {
  const char* name;       // in the exit line: "Zelkor", "ZkHatch"
  bool writes_error_log;  // start-up failures add an ERROR.LOG entry
};

class ProgramRun {
 public:
  ProgramRun(const char* argv0, std::vector<std::string> args, ProgramIdentity identity);

  // LocateConfig: ends the program when ZKCONFIG.DAT is missing (1), cannot be
  // written (1) or is held by another program (0). A stale flag it cleared is
  // logged once the activity log is open. From here on every end releases the flag.
  void ClaimConfiguration();
  void CheckVersion();
  // MAKEWILD.DAT, the database kit and NODEINFO.DAT.
  void RegisterWithWildcat();
  void OpenActivityLog();
  void OpenDatabases();
  void InstallExitProcedure();
  // Removes the temporaries that earlier runs left in the directories we write
  // (a kill or a power cut before their rename), with a log line for each
  // directory that had some.
  void RemoveStaleTemporaries() const;
  // The run's status screen (tosser/status_screen.h); the exit procedure closes it.
  void OpenStatusScreen(std::string_view title, std::string_view subtitle);
  // What the run shows: the status screen while it is open, else nothing.
  RunDisplay& Display() { return screen_.display(); }

  const std::vector<std::string>& args() const { return args_; }
  const ConfigRecord& config() const { return config_; }
  // What the TIC pipeline and the forwarding work with; valid once the databases
  // are open.
  TossContext Context(uint16_t switches);
  // The duplicate check of the run (its database opened on first use).
  DupeCheck& Dupes() const { return *dupes_; }
  // The run's counters and stop request.
  RunState& State() const { return *state_; }
  // The ESC request once every key typed so far has toggled it (the run's check
  // between TIC files).
  bool AbortRequested();
  // How the run's files leave for the downlinks; valid once the configuration is
  // claimed.
  zk::Outbound& Outbound() const { return *outbound_; }

 private:
  void ExitProcedure(const ExitInfo& info);
  void LogExit(const ExitInfo& info);
  void CloseNodeDatabase();
  void CloseAreaDatabase();
  void CloseNodeInfo();
  void ReleaseFlag();
  void ErrorLogEntry(const std::string& text) const;
  [[noreturn]] void EndStartUp(int level);

  std::string program_path_;
  std::vector<std::string> args_;
  ProgramIdentity identity_;
  std::string config_file_;
  ConfigRecord config_;
  bool flag_held_ = false;
  uint8_t stale_flag_owner_ = 0;  // the owner of a stale flag the claim cleared
  MakewildRecord makewild_;
  File nodeinfo_;
  std::unique_ptr<AreaDatabase> areas_;
  std::unique_ptr<NodeDatabase> nodes_;
  std::unique_ptr<DupeCheck> dupes_;
  std::unique_ptr<RunState> state_ = std::make_unique<RunState>();
  std::unique_ptr<zk::Outbound> outbound_;
  // FILEAREA.DAT's areas as the run's TICs ask for them.
  std::unique_ptr<FileAreaList> file_areas_ = std::make_unique<FileAreaList>();
  // The run-later list, kept open from its first line on.
  std::unique_ptr<RunLaterList> run_later_ = std::make_unique<RunLaterList>();
  StatusScreenSession screen_;
};

}  // namespace zk
