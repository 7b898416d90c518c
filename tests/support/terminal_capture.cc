// The terminal-capture fixture.
#include "tests/support/terminal_capture.h"

#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

void TerminalCapture::SetUp() {
  const char* old = getenv("LC_ALL");
  savedLocale_ = old ? old : "";
  hadLocale_ = old != nullptr;
  const char* term = getenv("TERM");
  savedTerm_ = term ? term : "";
  hadTerm_ = term != nullptr;
  setenv("TERM", "xterm", 1);
  ASSERT_TRUE(OpenPseudoTerminal(terminal_));
  termios raw{};
  tcgetattr(terminal_.Slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(terminal_.Slave, TCSANOW, &raw);
  // A reader keeps the terminal drained, so that a large drawing never
  // waits for the test.
  reader_ = std::thread([this] {
    char buffer[4096];
    for (;;) {
      ssize_t n = read(terminal_.Master, buffer, sizeof buffer);
      if (n <= 0) break;
      std::lock_guard<std::mutex> lock(mutex_);
      received_.append(buffer, std::size_t(n));
      arrived_.notify_all();
    }
  });
}

void TerminalCapture::TearDown() {
  if (hadLocale_)
    setenv("LC_ALL", savedLocale_.c_str(), 1);
  else
    unsetenv("LC_ALL");
  if (hadTerm_)
    setenv("TERM", savedTerm_.c_str(), 1);
  else
    unsetenv("TERM");
  close(terminal_.Slave);  // the reader sees the end
  terminal_.Slave = -1;
  if (reader_.joinable()) reader_.join();
}

void TerminalCapture::SizeAndLocale(int columns, int rows, const char* locale) {
  SetTerminalSize(terminal_, columns, rows);
  setenv("LC_ALL", locale, 1);
}

std::string TerminalCapture::Sent() {
  static const std::string mark = "<end of what was sent>";
  if (write(terminal_.Slave, mark.data(), mark.size()) != ssize_t(mark.size())) return "?";
  std::unique_lock<std::mutex> lock(mutex_);
  arrived_.wait_for(lock, std::chrono::seconds(5),
                    [this] { return received_.find(mark) != std::string::npos; });
  std::size_t at = received_.find(mark);
  if (at == std::string::npos) return "?";
  std::string out = received_.substr(0, at);
  received_.erase(0, at + mark.size());
  return out;
}
