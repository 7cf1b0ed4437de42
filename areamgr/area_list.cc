// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "areamgr/area_list.h"

#include <algorithm>
#include <string>
#include <vector>

#include "db/areadb.h"
#include "db/keyeddb.h"
#include "core/text.h"
#include "db/nodedb.h"

namespace zk {
namespace {

constexpr std::string_view kStartLoop1 = "@STARTLOOP1@";
constexpr std::string_view kEndLoop1 = "@ENDLOOP1@";
constexpr std::string_view kStartLoop2 = "@STARTLOOP2@";
constexpr std::string_view kEndLoop2 = "@ENDLOOP2@";
constexpr size_t kListedTagWidth = 12;

bool StartsWith(std::string_view line, std::string_view marker) {
  return line.substr(0, marker.size()) == marker;
}

struct LoopBody {
  std::vector<std::string> header, areas, trailer;
  bool has_area_lines = false;  // both inner markers, in order
  std::vector<std::string> plain;  // the body without its markers, when not
};

// Reads the loop body up to its end marker; lines past the 20th are skipped.
LoopBody ReadLoopBody(TemplateReader& tpl) {
  std::vector<std::string> lines;
  std::string line;
  while (tpl.ReadLine(&line) && !StartsWith(line, kEndLoop1))
    if (lines.size() < static_cast<size_t>(kMaxLoopLines)) lines.push_back(line);
  LoopBody body;
  int part = 0;  // 0 header, 1 area lines, 2 trailer
  for (const std::string& l : lines) {
    const bool start = StartsWith(l, kStartLoop2), end = StartsWith(l, kEndLoop2);
    if (start && part == 0) part = 1;
    if (end && part == 1) part = 2;
    if (start || end) continue;  // marker lines are never sent
    body.plain.push_back(l);
    (part == 0 ? body.header : part == 1 ? body.areas : body.trailer).push_back(l);
  }
  body.has_area_lines = part == 2;
  return body;
}

bool AppendExpanded(const std::vector<std::string>& lines, const MacroValues& values,
                    SplitText* text) {
  for (const std::string& l : lines)
    if (!text->AppendLine(ExpandMacros(l, values) + "\r")) return false;
  return true;
}

bool HasMatchingSecFlag(const AreaRecord& area, const NodeRecord& node) {
  for (size_t s = 0; s < area.AreaSecFlags.size(); ++s)
    if (area.AreaSecFlags[s] && node.NodeSecFlags[s]) return true;
  return false;
}

// One group's part of the list; nothing when the group has no areas.
bool AppendGroup(int group, const LoopBody& body, MacroValues values,
                 const std::string& group_name, AreaFilter filter, AreaDatabase& areas,
                 SplitText* text) {
  const std::string key = NumKey(static_cast<uint16_t>(group));
  uint32_t ref = 0;
  if (!areas.FindKey(AreaKey::kByGroup, key, &ref)) return true;
  values.group_name = &group_name;
  if (!AppendExpanded(body.header, values, text)) return false;
  std::string found = key;
  // The group's areas are one run of the key; the walk ends where the run does.
  do {
    if (found != key) break;
    AreaRecord area = areas.ReadArea(ref);
    if (!AreaPassesFilter(filter, area, *values.node)) continue;
    area.AreaTag.resize(std::max(area.AreaTag.size(), kListedTagWidth), ' ');
    MacroValues with_area = values;
    with_area.area = &area;
    if (!AppendExpanded(body.areas, with_area, text)) return false;
  } while (areas.NextKey(AreaKey::kByGroup, &ref, &found));
  return AppendExpanded(body.trailer, values, text);
}

}  // namespace

bool AreaPassesFilter(AreaFilter filter, const AreaRecord& area, const NodeRecord& node) {
  if (filter == AreaFilter::kList) return HasMatchingSecFlag(area, node);
  return SendsTo(area, node.NodeId);
}

bool HasGroupAccess(const NodeRecord& node, const AreaRecord& area) {
  const int g = static_cast<int8_t>(area.AreaGroup);
  return g >= 1 && g <= kNameCount && node.NodeGroups[static_cast<size_t>(g - 1)];
}

bool NodeMayUseArea(const NodeRecord& node, const AreaRecord& area) {
  return HasGroupAccess(node, area) && (area.AreaFlags & kAreaActive) &&
         (area.AreaFlags & kAreaUsesAreaMgr) && HasMatchingSecFlag(area, node);
}

std::vector<AreaRecord> AreasWhere(AreaDatabase& areas,
                                   const std::function<bool(const AreaRecord&)>& keep) {
  std::vector<AreaRecord> out;
  uint32_t ref = 0;
  std::string key;
  areas.ClearKey(AreaKey::kByTag);
  while (areas.NextKey(AreaKey::kByTag, &ref, &key)) {
    AreaRecord area = areas.ReadArea(ref);
    if (keep(area)) out.push_back(std::move(area));
  }
  return out;
}

void AppendNodeAreas(AreaDatabase& areas, const NodeRecord& node, bool linked,
                     SplitText* text) {
  size_t count = 0;
  // Linked areas as the node's groups and flags show them (also one the sysop
  // linked that is closed to the area manager); unlinked ones it may connect.
  const auto listed = [&](const AreaRecord& area) {
    return linked ? SendsTo(area, node.NodeId) && HasGroupAccess(node, area) &&
                        HasMatchingSecFlag(area, node)
                  : !SendsTo(area, node.NodeId) && NodeMayUseArea(node, area);
  };
  for (const AreaRecord& area : AreasWhere(areas, listed)) {
    if (count++ == 0)
      text->AppendLine(std::string(linked ? "Areas linked to you:" : "Areas you may link:") +
                       kCrLf);
    text->AppendLine("  " + PadRight(area.AreaTag, kListedTagWidth) + " " + area.AreaDesc +
                     kCrLf);
  }
  if (count == 0)
    text->AppendLine(std::string(linked ? "No areas are linked to you"
                                        : "There are no further areas you may link") +
                     kCrLf);
}

void BuildAreaList(TemplateReader& tpl, const MacroValues& values, const NameList& groups,
                   AreaFilter filter, AreaDatabase& areas, SplitText* text) {
  std::string line;
  while (tpl.ReadLine(&line)) {
    if (!StartsWith(line, kStartLoop1)) {
      if (!text->AppendLine(ExpandMacros(line, values) + "\r")) return;
      continue;
    }
    const LoopBody body = ReadLoopBody(tpl);
    if (!body.has_area_lines) {
      if (!AppendExpanded(body.plain, values, text)) return;
      continue;
    }
    for (int g = 1; g <= kNameCount; ++g) {
      if (!values.node->NodeGroups[static_cast<size_t>(g - 1)]) continue;
      if (!AppendGroup(g, body, values, groups[static_cast<size_t>(g - 1)], filter, areas,
                       text))
        return;
    }
  }
}

}  // namespace zk
