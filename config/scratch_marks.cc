#include "config/scratch_marks.h"

#include <string>

namespace zk {
namespace {

std::string Mark() { return NumKey(10); }

}  // namespace

std::vector<uint32_t> ScratchMarked(KeyedDatabase& db) {
  std::vector<uint32_t> refs;
  const std::string mark = Mark();
  db.Kit()->Browse(kScratchKey, mark, mark, true, [&](uint32_t ref, const std::string&) {
    refs.push_back(ref);
    return true;
  });
  return refs;
}

void MarkScratchList(KeyedDatabase& db, const std::vector<uint32_t>& refs) {
  db.Lock();
  DropScratchMarks(db);
  for (uint32_t ref : refs) db.AddKey(kScratchKey, ref, Mark());
  db.Unlock();
}

void DropScratchMarks(KeyedDatabase& db) {
  db.Lock();
  for (uint32_t ref : ScratchMarked(db)) db.DeleteKey(kScratchKey, ref, Mark());
  db.Unlock();
}

}  // namespace zk
