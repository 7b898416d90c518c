// Helpers for the tests of what greet leaves on the screen: the expected
// status window as dump text, a greet process that a test can signal, and a
// tmux session of its own in which greet runs on a real terminal.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// The dump text of the status window after the given progress lines (window
// rows 3 to 6, each already 54 characters wide), rows 1 to 15 of the screen.
std::string StatusWindowDump(const std::vector<std::string>& progressLines);

// The four progress lines of a run, centred as the stages centre them.
std::string ProgressLine(const std::string& text, std::size_t width = 54);

// A greet started in dir without faketime, standard input /dev/null, its
// standard output to a file; the test may signal it while it pauses.
struct GreetProcess {
  pid_t Pid = -1;
  std::string OutPath;
  std::string CaptureDir;
};
GreetProcess StartGreet(const std::string& dir);
// Waits (bounded) until the process sleeps steadily, as it does in a pause.
bool WaitUntilPausing(pid_t pid);
// Waits for the end; returns the exit code, and the standard output in `out`.
int FinishGreet(GreetProcess& p, std::string& out);

// A tmux server of the test's own, with one pane of the given size running
// `command` in dir (status line off).
struct TmuxSession {
  std::string Socket;
  bool Started = false;
};
TmuxSession StartTmux(int columns, int rows, const std::string& dir, const std::string& command);
void StopTmux(TmuxSession& s);
// capture-pane -p (text) or -e (with escape sequences).
std::string CapturePane(const TmuxSession& s, bool escapes = false);
// A tmux format of the pane, such as "#{cursor_flag}".
std::string PaneFormat(const TmuxSession& s, const std::string& format);
// Polls (bounded) until the pane's text holds `needle`.
bool WaitForPane(const TmuxSession& s, const std::string& needle);

// One cell of a captured pane: its text and SGR colours (-1 for the
// terminal's default).
struct PaneCell {
  std::string Glyph;
  int Foreground = -1;
  int Background = -1;
};
// Parses capture-pane -e output into rows of cells.
std::vector<std::vector<PaneCell>> ParsePane(const std::string& escaped);

// The shell command line that runs greet with the environment tests need.
std::string GreetCommandLine();
