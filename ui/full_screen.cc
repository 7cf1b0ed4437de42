#include "ui/full_screen.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>

#include "core/console.h"
#include "core/halt.h"
#include "ui/terminal.h"

namespace zk {
namespace {

std::atomic<int> stop_signal{0};

void OnStopSignal(int sig) {
  int none = 0;
  stop_signal.compare_exchange_strong(none, sig);
}

void CatchStopSignals() {
  struct sigaction sa = {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: the key reader's poll wakes up
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaction(sig, &sa, nullptr);
}

}  // namespace

struct FullScreen::Parts {
  std::unique_ptr<Terminal> terminal;
  std::unique_ptr<VideoScreen> video;
  std::unique_ptr<Desktop> desktop;
};

std::string NoTerminalText(std::string_view program) {
  return std::string(program) +
         " needs a terminal: run it on a console or in a terminal window.";
}

std::string TooSmallText(std::string_view program, int columns, int rows) {
  return std::string(program) + " needs a screen of at least 80 x 25; this one is " +
         std::to_string(columns) + " x " + std::to_string(rows) + ".";
}

std::unique_ptr<FullScreen> FullScreen::Open(std::string_view program,
                                             std::string* refusal) {
  winsize size{};
  if (!isatty(STDOUT_FILENO) || ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) {
    *refusal = NoTerminalText(program);
    return nullptr;
  }
  if (size.ws_col < kMinTerminalColumns || size.ws_row < kMinTerminalRows) {
    *refusal = TooSmallText(program, size.ws_col, size.ws_row);
    return nullptr;
  }
  auto parts = std::make_unique<Parts>();
  parts->terminal = Terminal::Open();
  if (!parts->terminal || !parts->terminal->HasKeyboard()) {
    *refusal = NoTerminalText(program);
    return nullptr;
  }
  parts->terminal->WatchResize();
  CatchStopSignals();
  parts->video = std::make_unique<VideoScreen>(parts->terminal.get());
  parts->desktop = std::make_unique<Desktop>(*parts->video);
  Terminal* terminal = parts->terminal.get();
  parts->desktop->SetRestoreHook([terminal] {
    SetConsole(nullptr);
    terminal->Close();
  });
  parts->desktop->SetIdleCheck([] {
    if (int sig = stop_signal.load()) HaltProgram(128 + sig);
  });
  SetConsole(&parts->desktop->console());
  return std::unique_ptr<FullScreen>(new FullScreen(std::move(parts)));
}

FullScreen::FullScreen(std::unique_ptr<Parts> parts)
    : parts_(std::move(parts)), desktop_(parts_->desktop.get()) {}

FullScreen::~FullScreen() { desktop_->RestoreScreen(); }

int PendingStopSignal() { return stop_signal.load(); }

}  // namespace zk
