// A tmux server of the test's own (socket and configuration in a temporary
// directory, status line off) with one pane of a chosen size, read as a
// person would see it.
#pragma once

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

struct TmuxSession {
  TempDir Dir;  // the server's socket and configuration
  std::string Socket;
  bool Started = false;
  TmuxSession() = default;
  ~TmuxSession();  // stops the server
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;
};

// Starts the server with one pane running `command` (a shell command line)
// in dir, or in the test's own directory when dir is empty.
void StartTmux(TmuxSession& s, int columns, int rows, const std::string& dir,
               const std::string& command);
void StopTmux(TmuxSession& s);
// Runs a tmux command on the session's server and gives what it printed.
std::string TmuxCommand(const TmuxSession& s, const std::vector<std::string>& args);
// capture-pane -p (text) or -e (with escape sequences); with trailingSpaces
// (-N) a row keeps the spaces written at its end.
std::string CapturePane(const TmuxSession& s, bool escapes = false, bool trailingSpaces = false);
// A tmux format of the pane, such as "#{cursor_flag}", without its line end.
std::string PaneFormat(const TmuxSession& s, const std::string& format);
// Polls (bounded, about ten seconds) until the pane's text holds `needle`.
bool WaitForPane(const TmuxSession& s, const std::string& needle);
