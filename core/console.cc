#include "core/console.h"

#include <cstdio>

namespace zk {
namespace {

class PlainConsole : public ConsoleSink {
 public:
  void Write(std::string_view text) override {
    if (text.empty()) return;
    std::fwrite(text.data(), 1, text.size(), stdout);
    at_line_start_ = text.back() == '\n';
  }
  void NewLine() override {
    std::fputc('\n', stdout);
    at_line_start_ = true;
  }
  // There is no screen to clear; a started line is ended so that what follows
  // (the fatal-error line) stands on a line of its own.
  void ClearScreen() override {
    if (!at_line_start_) NewLine();
  }
  void ShowStatusText(std::string_view) override {}
  void Flush() override { std::fflush(stdout); }

 private:
  bool at_line_start_ = true;
};

PlainConsole plain_console;
ConsoleSink* current_console = &plain_console;

}  // namespace

ConsoleSink& Console() { return *current_console; }

void SetConsole(ConsoleSink* sink) {
  current_console->Flush();
  current_console = sink ? sink : &plain_console;
}

void ConsoleLine(std::string_view text) {
  current_console->NewLine();
  current_console->Write(text);
}

void ConsoleWrite(std::string_view text) { current_console->Write(text); }

void ShowStatusText(std::string_view text) { current_console->ShowStatusText(text); }

}  // namespace zk
