// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

// The checks of a "+" or "-" line on an area we carry (or one an uplink offers),
// in their order: the node's group, the area active, open to the area manager, a
// security flag in common. The first that fails writes its screen, log and reply
// lines.
#pragma once

#include <string>

#include "areamgr/message_text.h"

namespace zk {

struct AreaRecord;
struct NodeRecord;

// True when every check passes; otherwise the failing check's lines are written.
bool PassesAreaChecks(const NodeRecord& node, const AreaRecord& area, SplitText* reply);

}  // namespace zk
