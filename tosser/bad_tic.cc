#include "tosser/bad_tic.h"

#include "core/console.h"
#include "core/log.h"
#include "platform/dir.h"
#include "platform/paths.h"
#include "tosser/file_moves.h"

namespace zk {
namespace {

bool FailMove(const char* screen, const std::string& log) {
  ConsoleLine(screen);
  LogLine(log);
  LogLine("* Leaving file in Inbound Directory");
  LogLine("* Processing Next Tic File");
  return false;
}

}  // namespace

bool MoveToBad(const std::string& dir, const std::string& tic_name,
               const std::string& file_name, const std::string& bad_dir, bool toss_bad) {
  if (toss_bad) {
    ConsoleLine("File already in BadTic Directory");
    LogLine("* File and Tic file already in BadTic Directory");
    return true;
  }
  if (!MoveFile(ResolveName(dir, tic_name), bad_dir + tic_name))
    return FailMove("Unable to move tic file to Bad Directory.",
                    "! Unable to move tic file to BAD DIRECTORY : " + bad_dir + tic_name);
  // A file name that is not a plain name was never ours to touch. The file keeps
  // the name it has on disk ("hello.zip" for a TIC that says HELLO.ZIP).
  if (IsPlainFileName(file_name)) {
    std::string source = ResolveName(dir, file_name);
    if (!MoveFile(source, bad_dir + FileNamePart(source)))
      return FailMove("Unable to move BAD file to Bad Directory",
                      "! Unable to move BAD file to: " + bad_dir + file_name);
  }
  ConsoleLine("File Successfully moved to BadTic Directory");
  LogLine("* File and Tic file Successfully moved to BadTic Directory");
  return true;
}

}  // namespace zk
