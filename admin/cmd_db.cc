// zkadmin area/node commands and the area/node dumps (placeholders until the
// database layer lands).
#include "admin/commands.h"

namespace zk::admin {

int CmdAreaAdd(const Args&) { return CommandError("area add is not available yet"); }
int CmdAreaSet(const Args&) { return CommandError("area set is not available yet"); }
int CmdNodeAdd(const Args&) { return CommandError("node add is not available yet"); }
int CmdNodeSet(const Args&) { return CommandError("node set is not available yet"); }
int CmdDumpAreas(const Args&) { return CommandError("dump areas is not available yet"); }
int CmdDumpNodes(const Args&) { return CommandError("dump nodes is not available yet"); }

}  // namespace zk::admin
