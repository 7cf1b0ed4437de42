// The processor Zelkor: banner, command line, start-up, order of work, inbound
// scan, notify pass and the exit procedure.
//
// The start-up and the exit procedure are those that ZkHatch shares
// (tosser/program_run.h): once start-up is complete every end of the run, normal,
// fatal or a run-time error, passes through one exit procedure that logs the exit,
// closes everything and releases the flag.
//
// The error level tells the calling batch file whether the run could start: 0 for
// a normal end, an invalid command line and a configuration held by another
// program; 1 when the configuration is missing or of the wrong version, or
// Wildcat! registration, the log or a database cannot be opened.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/address.h"
#include "core/version.h"
#include "tosser/toss_context.h"

namespace zk {

struct CommandLine {
  bool valid = false;
  uint16_t RunCommands = 0;
  uint16_t RunSwitches = 0;
};

// Parses the arguments after the program name. Commands and switches match
// without regard to case, and NOTIFY may stand with FILE and AREAMGR; other words
// are accepted only after NOTIFY alone and only when made of ".", "/", digits and
// ":".
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// Reads zone:net/node or zone:net/node.point as the notify pass does; false for
// any other text.
bool ReadNotifyAddress(std::string_view text, FidoAddress* address);

// The two banner lines and the help text of an invalid command line.
void ShowBanner();
void ShowInvalidCommandLine();

// The whole program: returns only for the ends before the configuration is
// claimed (help text); every other end leaves through HaltProgram.
int RunZelkor(int argc, char** argv);

}  // namespace zk
