// zkadmin dump files, post, dump conference (placeholders until the BBS files land).
#include "admin/commands.h"

namespace zk::admin {

int CmdDumpFiles(const Args&) { return CommandError("dump files is not available yet"); }
int CmdPost(const Args&) { return CommandError("post is not available yet"); }
int CmdDumpConference(const Args&) { return CommandError("dump conference is not available yet"); }

}  // namespace zk::admin
