// Helpers for the tests of what greet leaves on the screen: the expected
// status window as dump text, a greet process that a test can signal, and
// the command line that runs greet in a tmux pane.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "greet_run.h"
#include "tests/support/pane_text.h"
#include "tests/support/process.h"
#include "tests/support/tmux_pane.h"

// The dump text of the status window after the given progress lines (window
// rows 3 to 6, each already 54 characters wide), rows 1 to 15 of the screen.
std::string StatusWindowDump(const std::vector<std::string>& progressLines);

// The four progress lines of a run, centred as the stages centre them.
std::string ProgressLine(const std::string& text, std::size_t width = 54);

// A greet started in dir without faketime, standard input /dev/null, its
// standard output to a file; the test may signal it while it pauses.
void StartGreet(ChildProcess& p, const std::string& dir);
// Waits (bounded) until the process sleeps steadily, as it does in a pause.
bool WaitUntilPausing(pid_t pid);

// The shell command line that runs greet with the environment tests need.
std::string GreetCommandLine();

// greet in a tmux pane of its own: it runs in Dir, keeps its exit code in
// the file rc there, then a shell starts whose prompt is "$ ".
struct PaneRun {
  RunDir Dir;
  TmuxSession Session;
  int Rows = 0;
  void Start(int columns, int rows);
  // Waits (bounded) for the exit code and the prompt on the last row.
  bool WaitForPrompt();
  std::string ExitCode();
  // What greet wrote on standard error, which goes to a file: the pane
  // shows the screen alone.
  std::string Stderr();
};
