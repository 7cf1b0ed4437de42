// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "areamgr/request_handler.h"

#include <utility>
#include <vector>

#include "areamgr/area_checks.h"
#include "areamgr/area_list.h"
#include "areamgr/notify.h"
#include "areamgr/request_lines.h"
#include "areamgr/resend.h"
#include "areamgr/uplinks.h"
#include "core/console.h"
#include "core/log.h"
#include "core/text.h"
#include "db/areadb.h"
#include "db/nodedb.h"
#include "platform/dir.h"

namespace zk {
namespace {

constexpr std::string_view kSendTicOption = "SENDTIC=";
constexpr std::string_view kAutoAddOption = "AUTOADD=";
constexpr std::string_view kPasswordCommand = "PWD";
constexpr std::string_view kResendCommand = "RESEND";

// What one request has done so far: its replies, and the area and node changes it
// stored (each record before and after), so that a reply that cannot be written
// takes the whole request back and a later run does it all again.
struct RequestWork {
  RequestAnswers answers;
  std::vector<std::pair<AreaRecord, AreaRecord>> areas;
  std::vector<std::pair<NodeRecord, NodeRecord>> nodes;

  void TakeBack(const AreaMgrContext& ctx) {
    TakeBackAnswers(answers);
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
      ctx.nodes->ModifyNode(it->second, it->first);
    for (auto it = areas.rbegin(); it != areas.rend(); ++it)
      ctx.areas->ModifyArea(it->second, it->first);
  }
};

// Stores a "+" or "-" on an area that passed its checks, with its lines.
void ChangeLink(const AreaMgrContext& ctx, const NodeRecord& node, bool add, AreaRecord area,
                SplitText* reply, RequestWork* work) {
  const AreaRecord stored = area;
  if (add)
    AddSendTo(area, node.NodeId);
  else
    RemoveSendTo(area, node.NodeId);
  const bool modified = ctx.areas->ModifyArea(stored, area);
  if (modified) work->areas.emplace_back(stored, area);
  const std::string& t = area.AreaTag;
  const std::string& sysop = node.NodeSysop;
  if (add && modified) {
    ReportLine("Area " + t + " now being sent to " + sysop);
    reply->AppendLine("Area " + t + "  added" + kCrLf);
  } else if (modified) {
    ReportLine("Area " + t + " disconnected from " + sysop);
    reply->AppendLine("Area " + t + "  disconnected" + kCrLf);
  } else if (add) {
    ReportLine("Error adding Area " + t + " to " + sysop, "! ");
    reply->AppendLine("Error adding Area " + t + " notifiy your HUB" + kCrLf);
  } else {
    ReportLine("Error removing Area " + t + " from " + sysop, "! ");
    reply->AppendLine("Error removing Area " + t + " notifiy your HUB" + kCrLf);
  }
  if (modified) FollowDownlinksUp(ctx, stored, area);
}

// A "+" or "-" line whose tag is a pattern: every area it matches that the node
// may use ("-": that the node receives), each with its line.
void WildcardCommand(const AreaMgrContext& ctx, const NodeRecord& node, bool add,
                     const std::string& pattern, SplitText* reply, RequestWork* work) {
  const std::string wanted = UpCaseAscii(pattern);
  const std::vector<AreaRecord> matched = AreasWhere(*ctx.areas, [&](const AreaRecord& area) {
    return WildcardMatch(wanted, area.AreaTag) && NodeMayUseArea(node, area) &&
           (add || SendsTo(area, node.NodeId));
  });
  if (matched.empty()) {
    ReportLine("No area of " + node.NodeSysop + " matches " + wanted);
    reply->AppendLine((add ? "No area you may use matches " : "No area linked to you matches ") +
                      wanted + kCrLf);
    return;
  }
  // The changes after the walk: each one moves the index position.
  for (const AreaRecord& area : matched) ChangeLink(ctx, node, add, area, reply, work);
}

// One "+" or "-" line of the first pass: the checks in order, then the change.
void AreaCommand(const AreaMgrContext& ctx, const NodeRecord& node,
                 const RequestLine& line, SplitText* reply, RequestWork* work) {
  const std::string& tag = line.argument;
  const bool add = line.command == '+';
  uint32_t ref = 0;
  AreaRecord area;
  if (!ctx.areas->FindByTag(tag, &ref, &area)) {
    if (HasWildcard(tag)) {
      WildcardCommand(ctx, node, add, tag, reply, work);
      return;
    }
    if (add && RequestFromUplink(ctx, node, tag, reply)) return;
    ReportLine("Requested area " + tag + " does not exist");
    reply->AppendLine("Area " + UpCaseText(tag) + "  does not exist!" + kCrLf);
    return;
  }
  if (!PassesAreaChecks(node, area, reply)) return;
  ChangeLink(ctx, node, add, area, reply, work);
}

void SendList(const AreaMgrContext& ctx, const NodeRecord& node, MessageText* reply,
              RequestWork* work) {
  ReportLine(node.NodeSysop + " Requested a LIST of areas");
  TemplateReader tpl;
  if (!tpl.Open(ctx.config->TemplateDir, "LIST.TPL")) {
    ReportLine("Error opening LIST.TPL during LIST", "! ");
    return;
  }
  NameList groups;
  if (!ReadGroupTable(ctx, &groups)) {
    tpl.Close();
    ConsoleLine("Error opening GROUPS.DAT during LIST");
    LogLine("! Error opeing GROUPS.DAT during LIST");
    return;
  }
  reply->Clear();
  SplitText list;
  BuildAreaList(tpl, ReplyMacroValues(ctx, &node), groups, AreaFilter::kList, *ctx.areas, &list);
  tpl.Close();
  SendSplitReply(ctx, list, "AreaMgr Reciept.", node, &work->answers);
}

// %QUERY, %LINKED, %UNLINKED and %AVAIL: lists built here, sent in parts.
void SendNodeList(const AreaMgrContext& ctx, const NodeRecord& node, const std::string& command,
                  RequestWork* work) {
  ReportLine(node.NodeSysop + " Requested " + command);
  SplitText list;
  if (command == "AVAIL")
    AppendAvailableAreas(ctx, node, &list);
  else
    AppendNodeAreas(*ctx.areas, node, command != "UNLINKED", &list);
  SendSplitReply(ctx, list, "AreaMgr Reciept.", node, &work->answers);
}

// Stores the changed node record, or tells the node that it could not be stored.
bool StoreNode(const AreaMgrContext& ctx, const NodeRecord& stored, NodeRecord& node,
               MessageText* reply, RequestWork* work) {
  if (ctx.nodes->ModifyNode(stored, node)) {
    work->nodes.emplace_back(stored, node);
    return true;
  }
  // Never tell the node an option changed when it was not stored.
  node = stored;
  ReportLine("Error changing the options of " + node.NodeSysop, "! ");
  reply->Replace(std::string("Error changing your options notifiy your HUB") + kCrLf);
  return false;
}

// SENDTIC=, AUTOADD=, PAUSE and RESUME: one option bit, stored at once.
void ChangeOption(const AreaMgrContext& ctx, NodeRecord& node, uint16_t bit, bool set,
                  const char* set_text, const char* cleared_text, MessageText* reply,
                  RequestWork* work) {
  const NodeRecord stored = node;
  if (set)
    SetBits(node.NodeFlags, bit);
  else
    ClearBits(node.NodeFlags, bit);
  if (StoreNode(ctx, stored, node, reply, work))
    reply->Replace(std::string(set ? set_text : cleared_text) + kCrLf);
  SendReply(ctx, *reply, "AreaMgr Option Change.", node, &work->answers);
}

// Why a new area-manager password cannot be taken, or "" when it can.
std::string PasswordFault(std::string_view pw) {
  if (pw.empty()) return "no new password was given";
  for (unsigned char c : pw)
    if (c <= ' ' || c >= 0x7F) return "a password may hold no blanks or special characters";
  if (pw.size() > kPasswordMax)
    return "a password is at most " + std::to_string(kPasswordMax) + " characters long";
  return "";
}

// %PWD <new>: the node's area-manager password; the new one is never logged,
// shown or sent back.
void ChangePassword(const AreaMgrContext& ctx, NodeRecord& node, std::string_view value,
                    MessageText* reply, RequestWork* work) {
  const std::string pw = TrimBlanks(value);
  const std::string fault = PasswordFault(pw);
  if (!fault.empty()) {
    ReportLine(node.NodeSysop + " sent an unusable area manager password");
    reply->Replace("Your area manager password was not changed: " + fault + kCrLf);
  } else {
    const NodeRecord stored = node;
    node.AreaMgrPw = pw;
    if (StoreNode(ctx, stored, node, reply, work)) {
      ReportLine(node.NodeSysop + " changed the area manager password");
      reply->Replace(std::string("Your area manager password has been changed") + kCrLf);
    }
  }
  SendReply(ctx, *reply, "AreaMgr Option Change.", node, &work->answers);
}

// Whether the command is `word`, alone or followed by a blank and its argument.
bool IsWordCommand(std::string_view command, std::string_view word) {
  return command.starts_with(word) &&
         (command.size() == word.size() || command[word.size()] == ' ');
}

void PercentCommand(const AreaMgrContext& ctx, NodeRecord& node, const RequestLine& line,
                    MessageText* reply, RequestMessage& request, RequestWork* work) {
  const std::string command = UpCaseAscii(line.argument);
  const bool yes = command.size() > kSendTicOption.size() &&
                   command[kSendTicOption.size()] == 'Y';
  if (command == "HELP") {
    ReportLine(node.NodeSysop + " Requested Help");
    // Marked with the rest of the request, once every answer is written.
    SendTemplateReply(ctx, node, "AreaMgr Help", "HELP.TPL", request, /*mark=*/false,
                      &work->answers);
  } else if (command == "LIST") {
    SendList(ctx, node, reply, work);
  } else if (command == "NOTIFY") {
    NotifyNode(ctx, node.NodeAddress, &work->answers);
  } else if (command.starts_with(kSendTicOption)) {
    ChangeOption(ctx, node, kNodeSendTic, yes, "Tic Files will now be sent to you",
                 "Tic Files will no longer be sent to you", reply, work);
  } else if (command.starts_with(kAutoAddOption)) {
    ChangeOption(ctx, node, kNodeAutoAdd, yes,
                 "New areas will now be automaticaly connected to you",
                 "New areas will no longer be automaticaly connected to you", reply, work);
  } else if (command == "QUERY" || command == "LINKED" || command == "UNLINKED" ||
             command == "AVAIL") {
    SendNodeList(ctx, node, command, work);
  } else if (command == "PAUSE" || command == "RESUME") {
    const bool pause = command == "PAUSE";
    ReportLine(node.NodeSysop + (pause ? " paused sending" : " resumed sending"));
    ChangeOption(ctx, node, kNodePaused, pause,
                 "Sending files to you is paused; your areas stay linked",
                 "Sending files to you is resumed", reply, work);
  } else if (IsWordCommand(command, kResendCommand)) {
    ReportLine(node.NodeSysop + " Requested a resend");
    ResendFile(ctx, node, command.substr(kResendCommand.size()), reply);
    SendReply(ctx, *reply, "AreaMgr Reciept.", node, &work->answers);
  } else if (IsWordCommand(command, kPasswordCommand)) {
    // Upper-cased with the command: the password check compares the subject
    // upper-cased with the stored password.
    ChangePassword(ctx, node, command.substr(kPasswordCommand.size()), reply, work);
  }
}

}  // namespace

bool IsAreaMgrName(const ConfigRecord& config, std::string_view to_name) {
  const std::string name = UpCaseAscii(TrimBlanks(to_name));
  if (name.empty()) return false;
  for (const std::string& configured : config.AreaMgrName)
    if (configured == name) return true;
  return false;
}

bool PasswordMatches(const NodeRecord& node, std::string_view subject) {
  const std::string& pw = node.AreaMgrPw;
  if (pw.empty() || subject.size() < pw.size()) return false;
  return UpCaseAscii(subject.substr(0, pw.size())) == pw;
}

void HandleRequest(const AreaMgrContext& ctx, RequestMessage& request) {
  AreaMgrDisplay& display = DisplayOf(ctx);
  display.ShowValidRequest("YES");
  const FidoAddress from = request.FromAddress();
  uint32_t ref = 0;
  NodeRecord node;
  if (!ctx.nodes->FindByAddress(from, &ref, &node)) {
    ReportLine("Request from invalid node : " + AddressText(from), "! ");
    SendInvalidNodeReply(ctx, request);
    return;
  }
  display.ShowSysopName(node.NodeSysop);
  const std::string& sysop = node.NodeSysop;
  if (!PasswordMatches(node, request.Subject())) {
    ReportLine(sysop + " used invalid password");
    SendTemplateReply(ctx, node, "AreaMgr Error!", "BADPW.TPL", request);
    return;
  }
  if (!(node.NodeFlags & kNodeActive)) {
    ReportLine(sysop + " is inactive");
    SendTemplateReply(ctx, node, "AreaMgr Error!", "INACTIVE.TPL", request);
    return;
  }
  if (!(node.NodeFlags & kNodeAreaMgrAccess)) {
    ReportLine(sysop + " doesn't have access to the AreaMgr");
    SendTemplateReply(ctx, node, "AreaMgr Error!", "NOMGR.TPL", request);
    return;
  }
  const std::string text = request.ReadText();
  SplitText receipt;
  RequestWork work;
  for (const RequestLine& line : RequestCommandLines(text, "+-"))
    AreaCommand(ctx, node, line, &receipt, &work);
  if (!receipt.empty()) SendSplitReply(ctx, receipt, "AreaMgr Reciept.", node, &work.answers);
  MessageText reply;
  for (const RequestLine& line : RequestCommandLines(text, "%")) {
    if (work.answers.failed) break;
    PercentCommand(ctx, node, line, &reply, request, &work);
  }
  if (work.answers.failed) {
    // Nothing of it is kept: unmarked, the request is done again by the next run,
    // whole, so the node hears back once.
    work.TakeBack(ctx);
    ReportLine("Request from " + sysop + " not answered: its changes are taken back and "
               "it waits for the next run", "! ");
    return;
  }
  request.MarkHandled();
}

}  // namespace zk
