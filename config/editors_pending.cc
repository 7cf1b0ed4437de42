// The main-menu editors that are not in this build yet: each says so in a message
// box and changes nothing.
#include <string>

#include "config/editors.h"
#include "ui/message_box.h"

namespace zk {
namespace {

void NotInThisBuild(ConfigRun& run, const char* what) {
  MessageBox(*run.desk, std::string(what) + " is not available in this build");
}

}  // namespace

void RunGlobalModify(ConfigRun& run) { NotInThisBuild(run, "Globally Modify"); }

}  // namespace zk
