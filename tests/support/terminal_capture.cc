// The terminal-capture fixture.
#include "tests/support/terminal_capture.h"

#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

namespace {

// An unset variable gives nullopt and one set to "" gives an empty string, so TearDown can put
// back either state.
std::optional<std::string> Variable(const char* name) {
  const char* value = getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

void PutVariable(const char* name, const char* value) {
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

void PutVariable(const char* name, const std::optional<std::string>& value) {
  PutVariable(name, value ? value->c_str() : nullptr);
}

}  // namespace

void TerminalCapture::SetUp() {
  savedLocale_ = Variable("LC_ALL");
  savedTerm_ = Variable("TERM");
  SetTerm("xterm");
  ASSERT_TRUE(OpenPseudoTerminal(terminal_));
  termios raw{};
  tcgetattr(terminal_.Slave, &raw);
  // Raw mode turns off output processing, so a "\n" written to the slave is not turned into "\r\n"
  // before the test reads it.
  cfmakeraw(&raw);
  tcsetattr(terminal_.Slave, TCSANOW, &raw);
  // A reader keeps the terminal drained, so that a large drawing never
  // waits for the test.
  reader_ = std::thread([this] {
    char buffer[4096];
    for (;;) {
      ssize_t n = read(terminal_.Master, buffer, sizeof buffer);
      // With the slave closed, read gives end of file or an error, and either ends the thread. The
      // lock is taken after read returns, so a waiting read does not block Sent.
      if (n <= 0) break;
      std::lock_guard<std::mutex> lock(mutex_);
      received_.append(buffer, std::size_t(n));
      arrived_.notify_all();
    }
  });
}

void TerminalCapture::TearDown() {
  PutVariable("LC_ALL", savedLocale_);
  PutVariable("TERM", savedTerm_);
  close(terminal_.Slave);  // the reader sees the end
  terminal_.Slave = -1;
  // When SetUp stops at its assertion no thread was started, and joining one that is not joinable
  // would throw.
  if (reader_.joinable()) reader_.join();
}

void TerminalCapture::SizeAndLocale(int columns, int rows, const char* locale) {
  SetTerminalSize(terminal_, columns, rows);
  setenv("LC_ALL", locale, 1);
}

void TerminalCapture::SetTerm(const char* term) { PutVariable("TERM", term); }

std::string TerminalCapture::Sent() {
  static const std::string mark = "<end of what was sent>";
  if (write(terminal_.Slave, mark.data(), mark.size()) != ssize_t(mark.size())) return "?";
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate searches the whole of received_, so a mark split over two reads is still found,
  // and one that came before the wait began ends it at once.
  arrived_.wait_for(lock, std::chrono::seconds(5),
                    [this] { return received_.find(mark) != std::string::npos; });
  std::size_t at = received_.find(mark);
  if (at == std::string::npos) return "?";
  std::string out = received_.substr(0, at);
  // The mark goes too, so the next call begins with what was sent after it.
  received_.erase(0, at + mark.size());
  return out;
}
