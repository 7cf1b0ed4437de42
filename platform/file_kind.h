// What kind of file a path names, without following a symbolic link.
//
// Files that other programs leave in our directories (stored netmail messages,
// inbound files) are only read or changed when they are plain regular files: a
// symbolic link could point outside the directory, and a FIFO or device would
// block an open.
#pragma once

#include <string>

namespace zk {

// True when `path` itself (not a link's target) is a regular file.
bool IsRegularFileNoFollow(const std::string& path);

}  // namespace zk
