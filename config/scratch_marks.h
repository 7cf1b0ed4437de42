// Scratch marks: the editors' lists of records held in a database's scratch index.
//
// The area and node databases key every record in key 5 with NumKey(0). The
// attached-nodes and attached-areas lists mark the records they show with NumKey(10)
// entries beside those, and take the marks out again when they close, so that the
// index stays as the database layer keeps it for other programs working on the
// records meanwhile. Marks left by a run that ended in the middle are dropped before
// a new list is marked.
#pragma once

#include <cstdint>
#include <vector>

#include "db/keyeddb.h"

namespace zk {

inline constexpr int kScratchKey = 5;

// The marked records, in the index's order.
std::vector<uint32_t> ScratchMarked(KeyedDatabase& db);

// Drops any marks there are and marks `refs`, under one hold of the lock.
void MarkScratchList(KeyedDatabase& db, const std::vector<uint32_t>& refs);

// Takes every mark out of the index.
void DropScratchMarks(KeyedDatabase& db);

}  // namespace zk
