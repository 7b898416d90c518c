/*
 * Drives a private tmux server by running the tmux client once for each command. StartTmux must
 * come first: it sets the socket path and writes the configuration that TmuxCommand names on each
 * command line. The reading functions build on TmuxCommand's output, and WaitForPane repeats
 * CapturePane until the text shows up. StopTmux ends the server, from the destructor if nothing
 * else called it.
 */
#include "tests/support/tmux_pane.h"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "tests/support/child_env.h"
#include "tests/support/process.h"

namespace {

std::string ConfigPath(const TmuxSession& s) { return s.Dir / "tmux.conf"; }

}  // namespace

TmuxSession::~TmuxSession() { StopTmux(*this); }

void StartTmux(TmuxSession& s, int columns, int rows, const std::string& dir,
               const std::string& command) {
  s.Socket = s.Dir / "socket";
  // No status line, so that the pane is the whole size.
  std::ofstream(ConfigPath(s)) << "set -g status off\nset -g default-terminal screen\n";
  std::vector<std::string> args = {"new-session", "-d", "-x", std::to_string(columns),
                                   "-y", std::to_string(rows)};
  if (!dir.empty()) args.insert(args.end(), {"-c", dir});
  // The command goes last, after the options, as a single argument, so that tmux hands it to a
  // shell to split.
  args.push_back(command);
  // The stream that wrote the configuration was a temporary, closed at the end of its statement,
  // so tmux finds the file complete.
  TmuxCommand(s, args);
  s.Started = true;
}

void StopTmux(TmuxSession& s) {
  // Started makes a second stop do nothing, so a test may stop the server itself before the
  // destructor runs.
  if (!s.Started) return;
  TmuxCommand(s, {"kill-server"});
  s.Started = false;
}

std::string TmuxCommand(const TmuxSession& s, const std::vector<std::string>& args) {
  Command c;
  c.Args = {"tmux", "-S", s.Socket, "-f", ConfigPath(s)};
  c.Args.insert(c.Args.end(), args.begin(), args.end());
  // The server runs the pane's command in this shell, which outlives a
  // Ctrl-C that its child handled.
  if (access("/bin/bash", X_OK) == 0) c.Env = EnvironmentWith({"SHELL=/bin/bash"});
  return RunProcess(c).Stdout;
}

std::string CapturePane(const TmuxSession& s, bool escapes, bool trailingSpaces) {
  std::vector<std::string> args = {"capture-pane", "-p"};
  if (escapes) args.push_back("-e");
  if (trailingSpaces) args.push_back("-N");
  return TmuxCommand(s, args);
}

std::string PaneFormat(const TmuxSession& s, const std::string& format) {
  std::string out = TmuxCommand(s, {"display-message", "-p", format});
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

bool WaitForPane(const TmuxSession& s, const std::string& needle) {
  // 200 looks with 50 ms of sleep after each make 10 s, and the time of the captures comes on top.
  for (int i = 0; i < 200; ++i) {
    if (CapturePane(s).find(needle) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}
