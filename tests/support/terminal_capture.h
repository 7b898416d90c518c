// A fixture for tests of what is sent to a terminal: a raw pseudo-terminal
// whose slave end stands for the terminal, drained by a reader thread, with
// TERM set to a terminal that draws, and TERM and the locale (LC_ALL) put
// back at the end.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/pseudo_terminal.h"

class TerminalCapture : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Sets the terminal's size and LC_ALL.
  void SizeAndLocale(int columns, int rows, const char* locale);
  // Sets TERM, or unsets it for nullptr.
  void SetTerm(const char* term);
  // Everything sent to the terminal since the last call: a mark written
  // after it arrives after it. "?" when nothing arrives in time.
  std::string Sent();

  PseudoTerminal terminal_;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::string received_;
  // The test's own LC_ALL and TERM; none when unset.
  std::optional<std::string> savedLocale_, savedTerm_;
};
