// greet under a shell with job control, in tmux: Ctrl-\, Ctrl-Z and fg, a
// fatal signal and a resized terminal leave the terminal as a person needs
// it (echo on, the cursor shown, autowrap on) and the screen drawn again.
// greet is kept running by the missing-GREET.CFG report's 4-second pause.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "greet_run.h"
#include "tests/support/child_env.h"
#include "tests/support/pane_text.h"
#include "tests/support/shell_quote.h"
#include "tests/support/tmux_pane.h"

namespace {

const std::string ReportText = "GREET.CFG not found in current directory!";

// An interactive bash in an 80 x 25 pane, in a run directory without GREET.CFG.
struct JobPane {
  RunDir Dir;
  TmuxSession Session;

  bool Start() {
    Dir.WriteColours();
    StartTmux(Session, 80, 25, Dir.Path, "env PS1='$ ' bash --norc --noprofile -i");
    return WaitForPane(Session, "$");  // the pane's rows come without trailing blanks
  }
  void Type(const std::string& line) {
    TmuxCommand(Session, {"send-keys", "-l", line});
    TmuxCommand(Session, {"send-keys", "Enter"});
  }
  void Key(const std::string& key) { TmuxCommand(Session, {"send-keys", key}); }
  // Starts greet as the shell's foreground job; its pid once it pauses.
  int StartGreet() {
    Type("env LC_ALL=C.UTF-8 ASAN_OPTIONS=" + ShellQuote(ChildAsanOptions()) +
         " sh -c 'echo $$ > pid; exec \"$0\"' " + ShellQuote(GREET_BINARY));
    int pid = WaitForPidFile(Dir / "pid");
    return pid > 0 && WaitForPane(Session, ReportText) ? pid : 0;
  }
  // After greet has ended: its exit code and the terminal's echo, as the
  // shell sees them.
  std::string ExitCodeAndEcho() {
    Type("echo rc=$? $(stty -a | tr ' ;' '\\n\\n' | grep -x -- '-\\?echo')");
    for (int i = 0; i < 200; ++i) {
      for (const std::string& row : SplitLines(CapturePane(Session)))
        if (row.rfind("rc=", 0) == 0) return row;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "?";
  }
  std::string Flags() { return PaneFormat(Session, "cursor=#{cursor_flag} wrap=#{wrap_flag}"); }
  std::vector<std::string> Rows() { return SplitLines(CapturePane(Session)); }
  // Writes bytes to the pane's terminal behind greet's back.
  void Scribble(const std::string& bytes) {
    std::string tty = PaneFormat(Session, "#{pane_tty}");
    int fd = open(tty.c_str(), O_WRONLY | O_NOCTTY);
    ASSERT_GE(fd, 0) << tty;
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    close(fd);
  }
};

// The report stands where greet drew it: row 9 from column 11.
bool ReportInPlace(const std::vector<std::string>& rows) {
  return rows.size() > 8 && rows[8] == std::string(10, ' ') + ReportText;
}

std::string Joined(const std::vector<std::string>& rows) {
  std::string all;
  for (const std::string& r : rows) all += r + "\n";
  return all;
}

// Waits (bounded) until greet has drawn its screen again over what the pane
// showed: the report in place, and `gone` nowhere.
bool WaitForRedrawOver(JobPane& pane, const std::string& gone) {
  for (int i = 0; i < 100; ++i) {
    std::vector<std::string> rows = pane.Rows();
    if (ReportInPlace(rows) && Joined(rows).find(gone) == std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  return false;
}

TEST(JobControl, CtrlBackslashEndsWith131AndPutsTheTerminalBack) {
  JobPane pane;
  ASSERT_TRUE(pane.Start());
  ASSERT_GT(pane.StartGreet(), 0) << Joined(pane.Rows());
  EXPECT_EQ(pane.Flags(), "cursor=0 wrap=0");  // as greet runs
  pane.Key("C-\\");
  EXPECT_EQ(pane.ExitCodeAndEcho(), "rc=131 echo");
  EXPECT_EQ(pane.Flags(), "cursor=1 wrap=1");
}

TEST(JobControl, AFatalSignalPutsTheTerminalBackBeforeItEnds) {
#ifdef GREET_NO_FATAL_HANDLERS
  GTEST_SKIP() << "built for the sanitizers, whose own reports take the fatal signals";
#endif
  for (int signal : {SIGUSR1, SIGSEGV}) {
    SCOPED_TRACE(strsignal(signal));
    JobPane pane;
    ASSERT_TRUE(pane.Start());
    int pid = pane.StartGreet();
    ASSERT_GT(pid, 0) << Joined(pane.Rows());
    kill(pid, signal);
    // The signal's own end, as the shell reports it.
    EXPECT_EQ(pane.ExitCodeAndEcho(), "rc=" + std::to_string(128 + signal) + " echo");
    EXPECT_EQ(pane.Flags(), "cursor=1 wrap=1");
  }
}

// Stopped, the shell gets its cursor and autowrap back; after fg the whole
// screen is drawn again, over what the shell wrote meanwhile.
TEST(JobControl, CtrlZThenFgDrawsTheScreenAgain) {
  JobPane pane;
  ASSERT_TRUE(pane.Start());
  ASSERT_GT(pane.StartGreet(), 0) << Joined(pane.Rows());
  pane.Key("C-z");
  ASSERT_TRUE(WaitForPane(pane.Session, "Stopped")) << Joined(pane.Rows());
  EXPECT_EQ(pane.Flags(), "cursor=1 wrap=1");
  pane.Type("fg");
  EXPECT_TRUE(WaitForRedrawOver(pane, "Stopped")) << Joined(pane.Rows());
  EXPECT_EQ(pane.Flags(), "cursor=0 wrap=0");  // greet's own modes again
  std::string end = pane.ExitCodeAndEcho();
  EXPECT_EQ(end.substr(end.size() - 5), " echo") << end;
  EXPECT_EQ(pane.Flags(), "cursor=1 wrap=1");
}

// A new terminal size draws the whole emulated screen again, its size
// unchanged, over whatever the terminal showed.
TEST(JobControl, AResizedTerminalIsDrawnAgain) {
  JobPane pane;
  ASSERT_TRUE(pane.Start());
  ASSERT_GT(pane.StartGreet(), 0) << Joined(pane.Rows());
  pane.Scribble("\x1b[9;11Hscribbled over the report");
  ASSERT_TRUE(WaitForPane(pane.Session, "scribbled"));
  TmuxCommand(pane.Session, {"resize-window", "-x", "100", "-y", "30"});
  EXPECT_TRUE(WaitForRedrawOver(pane, "scribbled")) << Joined(pane.Rows());
  pane.ExitCodeAndEcho();
  EXPECT_EQ(pane.Flags(), "cursor=1 wrap=1");
}

}  // namespace

namespace {

// Stopped a second time after fg, greet gives the shell its cursor and
// autowrap back again: the stop's handler is in place after every continue.
TEST(JobControl, ASecondCtrlZPutsTheTerminalBackAgain) {
  JobPane pane;
  ASSERT_TRUE(pane.Start());
  ASSERT_GT(pane.StartGreet(), 0) << Joined(pane.Rows());
  pane.Key("C-z");
  ASSERT_TRUE(WaitForPane(pane.Session, "Stopped")) << Joined(pane.Rows());
  pane.Type("fg");
  ASSERT_TRUE(WaitForRedrawOver(pane, "Stopped")) << Joined(pane.Rows());
  ASSERT_EQ(pane.Flags(), "cursor=0 wrap=0");
  pane.Key("C-z");
  ASSERT_TRUE(WaitForPane(pane.Session, "Stopped")) << Joined(pane.Rows());
  EXPECT_EQ(pane.Flags(), "cursor=1 wrap=1");
  pane.Type("fg");
  pane.ExitCodeAndEcho();
}

// Put in the background (Ctrl-Z, bg), greet still ends as a fatal signal
// ends it, and still finishes its pause (with the missing GREET.CFG's 2).
TEST(JobControl, InTheBackgroundAFatalSignalEndsItAndThePauseFinishes) {
  for (int signal : {SIGUSR1, 0}) {
    SCOPED_TRACE(signal ? strsignal(signal) : "no signal");
    JobPane pane;
    ASSERT_TRUE(pane.Start());
    int pid = pane.StartGreet();
    ASSERT_GT(pid, 0) << Joined(pane.Rows());
    pane.Key("C-z");
    ASSERT_TRUE(WaitForPane(pane.Session, "Stopped")) << Joined(pane.Rows());
    pane.Type("bg");
    if (signal) kill(pid, signal);
    pane.Type("wait %1");
    EXPECT_EQ(pane.ExitCodeAndEcho(), "rc=" + std::to_string(signal ? 128 + signal : 2) + " echo");
    EXPECT_EQ(pane.Flags(), "cursor=1 wrap=1");
  }
}

// Started in the background (greet &), greet finishes with 0 and draws
// nothing: the shell's screen stays as it was.
TEST(JobControl, StartedInTheBackgroundItFinishesAndDrawsNothing) {
  JobPane pane;
  pane.Dir.WriteConfig();
  pane.Dir.WriteUsers({"-", "Pat Sample|Lakeview|Ny|||0"});
  ASSERT_TRUE(pane.Start());
  pane.Type("echo before");
  ASSERT_TRUE(WaitForPane(pane.Session, "before"));
  pane.Type("env LC_ALL=C.UTF-8 ASAN_OPTIONS=" + ShellQuote(ChildAsanOptions()) + " " +
            ShellQuote(GREET_BINARY) + " & wait $!");
  EXPECT_EQ(pane.ExitCodeAndEcho(), "rc=0 echo");
  std::string shown = Joined(pane.Rows());
  EXPECT_EQ(shown.find("Reading"), std::string::npos) << shown;
  EXPECT_NE(shown.find("before"), std::string::npos) << shown;
  EXPECT_TRUE(FileExists(pane.Dir / "NEWUSERS.BBS"));
  EXPECT_EQ(pane.Flags(), "cursor=1 wrap=1");
}

}  // namespace
