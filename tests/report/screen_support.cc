/*
 * Builds the screen text a run should leave and drives greet in two ways: as a child process or
 * inside a tmux pane. For a signal test, StartGreet comes first and WaitUntilPausing then polls
 * the process state. For a pane, Start must precede WaitForPrompt, and the exit code and standard
 * error are read back from files in the run's directory.
 */
#include "screen_support.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "greet_run.h"
#include "tests/support/child_env.h"
#include "tests/support/shell_quote.h"

namespace {

std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

char ProcessState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), {});
  // The command name sits in parentheses and may itself contain ')', so the last one is sought;
  // the state letter is two characters on. An unreadable file gives '?'.
  std::size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

}  // namespace

std::string ProgressLine(const std::string& text, std::size_t width) {
  std::string cut = text.substr(0, width);
  // An odd blank goes behind the text: 14 characters in 53 columns get 19 in front and 20 behind.
  std::size_t front = (width - cut.size()) / 2;
  return std::string(front, ' ') + cut + std::string(width - cut.size() - front, ' ');
}

std::string StatusWindowDump(const std::vector<std::string>& progressLines) {
  const std::string margin(10, ' ');
  const std::string top = "Greeter Ver 1.01 by Quillmere Systems";
  const std::string bottom = "555-010-0100 / 555-010-0199";
  std::string dump = "\n\n\n\n";
  dump += margin + "╓" + Repeat("─", 8) + top + Repeat("─", 9) + "╖\n";
  for (int row = 2; row <= 10; ++row) {
    // Row 2 wraps to a huge index, so the row >= 3 test must stay.
    std::size_t line = static_cast<std::size_t>(row - 3);
    std::string inside = row >= 3 && line < progressLines.size() ? progressLines[line]
                                                                  : std::string(54, ' ');
    inside.resize(54, ' ');
    dump += margin + "║" + inside + "║\n";
  }
  dump += margin + "╙" + Repeat("─", 13) + bottom + Repeat("─", 14) + "╜\n";
  return dump;
}

void StartGreet(ChildProcess& p, const std::string& dir) {
  Command greet;
  greet.Args = {GREET_BINARY};
  greet.Dir = dir;
  greet.KeepStderr = true;
  StartProcess(p, greet);
}

bool WaitUntilPausing(pid_t pid) {
  int steady = 0;
  for (int i = 0; i < 400; ++i) {  // at most 4 seconds
    // One sleeping sample could be a brief wait; any other state restarts the count.
    steady = ProcessState(pid) == 'S' ? steady + 1 : 0;
    if (steady >= 5) return true;
    Sleep(10);
  }
  return false;
}

std::string GreetCommandLine() {
  return RetriedUnderFakeTime("env TZ=UTC LC_ALL=C.UTF-8 ASAN_OPTIONS=" +
                              ShellQuote(ChildAsanOptions()) + " faketime " + ShellQuote(FakeNow) +
                              " " + ShellQuote(GREET_BINARY));
}

void PaneRun::Start(int columns, int rows) {
  Rows = rows;
  StartTmux(Session, columns, rows, Dir.Path,
            "{ " + GreetCommandLine() + "; } 2>stderr; echo $? > rc; exec env PS1='$ ' sh -i");
}

bool PaneRun::WaitForPrompt() {
  for (int i = 0; i < 200; ++i) {
    std::vector<std::string> lines = SplitLines(CapturePane(Session));
    // The file rc appears before the shell draws its prompt, so both are required; the size check
    // guards the index.
    if (FileExists(Dir / "rc") && static_cast<int>(lines.size()) >= Rows &&
        lines[Rows - 1].rfind("$", 0) == 0)
      return true;
    Sleep(50);
  }
  return false;
}

std::string PaneRun::Stderr() { return ReadFile(Dir / "stderr"); }

std::string PaneRun::ExitCode() {
  std::string rc = ReadFile(Dir / "rc");
  return rc.substr(0, rc.find('\n'));
}
