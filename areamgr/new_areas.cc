// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "areamgr/new_areas.h"

#include "areamgr/area_list.h"
#include "core/config.h"
#include "core/text.h"
#include "db/keyeddb.h"
#include "db/nodedb.h"

namespace zk {

int NewAreaGroupOf(const ConfigRecord& config) {
  return config.NewAreaGroup >= 1 && config.NewAreaGroup <= kNameCount ? config.NewAreaGroup
                                                                       : 1;
}

AreaRecord NewHubArea(const ConfigRecord& config, const std::string& tag,
                      const std::string& desc) {
  AreaRecord a;
  a.AreaTag = UpCaseText(tag);
  a.AreaDesc = desc.substr(0, kAreaDescMax);
  a.AreaGroup = static_cast<uint8_t>(NewAreaGroupOf(config));
  a.AreaFlags = kAreaActive | kAreaUsesAreaMgr;
  a.AreaSecFlags[0] = true;
  return a;
}

bool IsCreatableTag(const std::string& tag) {
  if (tag.empty() || tag.size() > kAreaTagMax) return false;
  for (unsigned char c : tag)
    if (c <= ' ' || c == 0x7F || c == '*' || c == '?') return false;
  return true;
}

void AddAutoAddNodes(NodeDatabase& nodes, int except, AreaRecord* area) {
  uint32_t ref = 0;
  std::string key;
  nodes.ClearKey(NodeKey::kById);
  while (nodes.NextKey(NodeKey::kById, &ref, &key)) {
    const NodeRecord n = nodes.ReadNode(ref);
    if (n.NodeId == except || !BitsSet(n.NodeFlags, kNodeActive | kNodeAutoAdd)) continue;
    if (HasGroupAccess(n, *area)) AddSendTo(*area, n.NodeId);
  }
}

}  // namespace zk
