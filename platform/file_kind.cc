#include "platform/file_kind.h"

#include <sys/stat.h>

namespace zk {

bool IsRegularFileNoFollow(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace zk
