// zkadmin dump announce (placeholder until ANNOUNCE.DAT lands).
#include "admin/commands.h"

namespace zk::admin {

int CmdDumpAnnounce(const Args&) { return CommandError("dump announce is not available yet"); }

}  // namespace zk::admin
