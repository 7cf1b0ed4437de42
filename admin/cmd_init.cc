// zkadmin init (placeholder until the sample installation lands).
#include "admin/commands.h"

namespace zk::admin {

int CmdInit(const Args&) { return CommandError("init is not available yet"); }

}  // namespace zk::admin
