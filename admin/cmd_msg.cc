// zkadmin dump msg (placeholder until the stored-message codec lands).
#include "admin/commands.h"

namespace zk::admin {

int CmdDumpMsg(const Args&) { return CommandError("dump msg is not available yet"); }

}  // namespace zk::admin
