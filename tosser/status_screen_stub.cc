// Placeholder until the real status screen lands: draws nothing; console lines go
// to the plain console.
#include "tosser/status_screen.h"

namespace zk {

void OpenStatusScreen(std::string_view, std::string_view) {}
void CloseStatusScreen() {}
void ShowTicBox() {}
void ShowAreaMgrBox() {}
void ShowTic(const TicRecord&) {}
void ShowAreaLine(std::string_view) {}
void ShowDownlinkLine(std::string_view) {}
void ShowCounters(const ProcessingCounters&) {}
void ShowAreaMgrNumbers(unsigned, unsigned, unsigned) {}
void ShowAreaMgrMessage(const MsgHeader&) {}
void ShowValidRequest(std::string_view) {}
void ShowSysopName(std::string_view) {}

}  // namespace zk
