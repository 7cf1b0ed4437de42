#include "util/main_menu.h"

#include "core/console.h"
#include "ui/terminal.h"
#include "util/zkutil.h"

namespace zk {

class UtilScreen {};

int RunMainMenu(UtilRun* run) {
  std::unique_ptr<Terminal> terminal = Terminal::Open();
  if (!terminal) {
    ConsoleLine("ZkUtil needs a terminal for its main menu; run it from a console.");
    ConsoleLine("");
    return 1;
  }
  terminal->Close();
  (void)run;
  ConsoleLine("The main menu is not available in this build.");
  return 1;
}

void CloseUtilScreen(UtilRun* run) { run->screen = nullptr; }

}  // namespace zk
