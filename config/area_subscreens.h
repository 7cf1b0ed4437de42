// The small windows in which an area record's settings are edited: the BBS file
// area, the five toggles, the group, the security flags and the attached nodes.
//
// zkconfig's file echo manager and zkutil's mass area importer open them from their
// forms with F2. Each works on a copy and hands its result to the caller only when
// the operator saves (F10) or selects (Enter); Esc leaves the caller's value as it
// was. The attached-nodes window is the exception: it changes the record's node
// sets as the operator toggles them, and the caller decides whether to save the
// record. Every window opens one toolkit window and closes it on every way out.
//
// Files: FILEAREA.DAT in the BBS home (read with deny-none sharing), SECFLAGS.DAT
// in the home directory, and the node database, opened for the attached-nodes
// window only. The node list is built in the node database's scratch index (key 5)
// and put back afterwards as the database layer keys every node, so that the index
// always matches what a later change or deletion of a node expects.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "db/areadb.h"
#include "db/names.h"
#include "ui/desktop.h"

namespace zk {

// Shows help topic N of the calling program (F1); may be empty.
using HelpFunction = std::function<void(int topic)>;

inline constexpr int kAreaTogglesHelpTopic = 12;

// "Select File Area" over FILEAREA.DAT in `wildcat_home`; true when the chosen
// number differs from the one passed in.
bool PickFileArea(Desktop& desk, uint16_t& area, const std::string& wildcat_home);

// "Area Toggles": the five AreaFlags bits; F10 stores, Esc leaves them as they were.
void EditAreaToggles(Desktop& desk, uint16_t& toggles, const HelpFunction& help);

// "Group Setup": Enter stores the group under the bar (1..20), Esc changes nothing.
void PickAreaGroup(Desktop& desk, uint8_t& group, const NameList& group_names);

// "Set Security Flags" with the names of `home_dir` + "SECFLAGS.DAT"; F10 stores.
void PickSecurityFlags(Desktop& desk, AreaRecord& area, const std::string& home_dir);
// The same window over any 20 flags (a node's, a template's).
void PickSecurityFlags(Desktop& desk, std::array<bool, 20>& flags,
                       const std::string& home_dir);

// Where the node database is and how to open it.
struct NodeDatabasePlace {
  std::string data_dir;
  bool save_mode = false;
  bool network_mode = false;
};

// "Node Attach info for TAG": the nodes that may use the area (member of its group
// and sharing a security flag with it); S and R flip a node in SendTo/ReceiveFrom.
void EditAttachedNodes(Desktop& desk, AreaRecord& area, const NodeDatabasePlace& nodes);

// The text of one row of the attached-nodes list, 50 characters.
std::string AttachedNodeRow(const AreaRecord& area, int node_id, const std::string& sysop,
                            const std::string& address);
inline constexpr char kLockedNodeRow[] = "*********** Record Locked ***********";

}  // namespace zk
