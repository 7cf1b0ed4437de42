// The processing status screen of Zelkor and ZkHatch.
//
// While the processor runs, the 80 x 25 screen shows a title frame, the clock,
// counter and start boxes, the TIC box or the area-manager box, the message window
// in which every console line of the run scrolls, and the ESC hint. A clock thread
// advances the time fields once a second and the key watch toggles AbortRequested
// on every release of ESC. When standard output is not a terminal nothing is drawn:
// the message-window lines go to standard output as plain lines.
#pragma once

#include <string_view>

#include "fido/tic_record.h"
#include "tosser/run_state.h"
#include "wildcat/msg_header.h"

namespace zk {

void OpenStatusScreen(std::string_view title, std::string_view subtitle);
void CloseStatusScreen();  // does nothing when the screen is not open
void ShowTicBox();
void ShowAreaMgrBox();
void ShowTic(const TicRecord& tic);
void ShowAreaLine(std::string_view text);
void ShowDownlinkLine(std::string_view text);
void ShowCounters(const ProcessingCounters& counters);
void ShowAreaMgrNumbers(unsigned low, unsigned high, unsigned total);
void ShowAreaMgrMessage(const MsgHeader& header);
void ShowValidRequest(std::string_view text);
void ShowSysopName(std::string_view text);

}  // namespace zk
