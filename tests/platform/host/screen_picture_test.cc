// The screen as text off a terminal: in-process, and from a program's end.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <string>

#include "platform/host/screen_picture.h"
#include "platform/pc/video_adapter.h"
#include "tests/support/process.h"
#include "tests/support/screen_cells.h"
#include "tests/support/temp_dir.h"

TEST(ScreenDump, RowsUpToTheLastVisibleOne) {
  ResetAdapter();
  EXPECT_EQ(ScreenDumpText(), "");  // a blank screen writes nothing
  // The lengths are explicit because a string built from the bare literal would end at its first
  // NUL.
  PutText(0, 0, std::string("\0\0", 2));
  PutText(3, 24, std::string("\0", 1));
  EXPECT_EQ(ScreenDumpText(), "");  // NUL cells count as blank
  // Starting at column 2 of row 1, the NUL between the letters becomes a space and the blanks
  // after 'b' are dropped, giving "  a b". Empty rows above a visible one still yield a line end.
  PutText(2, 1, std::string("a\0b  \0", 6));
  PutText(0, 3, "\xC9\xCD\xBB\x01\x7F\xFF|");
  EXPECT_EQ(ScreenDumpText(), "\n  a b\n\n\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\xE2\x98\xBA"
                              "\xE2\x8C\x82\xC2\xA0|\n");
  PutText(79, 24, "Z");
  std::string text = ScreenDumpText();
  // One line end, 79 spaces, the Z and a last line end make 82 characters, so the Z stands in the
  // last column of its row.
  EXPECT_EQ(text.substr(text.size() - 82), "\n" + std::string(79, ' ') + "Z\n");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
}

TEST(ScreenDump, TheActivePageAndItsSize) {
  ResetAdapter(AdapterKind::Vga, true, 1, 40, 25);
  // The text goes to page 1. Switching back to page 0 below must give an empty dump, which shows
  // that the dump follows the active page.
  Adapter.ActivePage = 1;
  PutText(39, 0, "e");
  EXPECT_EQ(ScreenDumpText(), std::string(39, ' ') + "e\n");
  Adapter.ActivePage = 0;
  EXPECT_EQ(ScreenDumpText(), "");
}

namespace {

// Runs the probe with its standard output captured; a signal, when given,
// is sent once the probe has drawn its screen and is waiting.
RunResult RunProbe(const std::string& action, int signal = 0) {
  TempDir dir;
  std::string pidFile = dir / "probe.pid";
  Command command;
  command.Args = {TEST_PROGRAM_DIR "/screen_probe", action, pidFile};
  command.KeepStderr = true;
  ChildProcess probe;
  StartProcess(probe, command);
  if (signal) {
    // A signal sent earlier could arrive before the screen is drawn, and the expected picture
    // would be missing.
    WaitForPidFile(pidFile);  // until the probe says it waits
    kill(probe.Pid, signal);
  }
  return FinishProcess(probe);
}

// The probe's screen as text.
std::string ProbeScreen() {
  std::string text = "Hello\n\n" + std::string(9, ' ') + "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\n\n" +
                     "  grey \xE2\x98\xBA end\n";
  // Adds 19 empty lines, counting rows from 1, so that the Z falls on row 25.
  for (int row = 6; row <= 24; ++row) text += "\n";
  return text + std::string(79, ' ') + "Z\n";
}

}  // namespace

TEST(ScreenDump, AProgramsEndWritesItsScreen) {
  struct Case {
    const char* action;
    int signal;
    int exitCode;
    std::string after;
  } cases[] = {
      {"show", 0, 0, ""},
      {"wait", SIGTERM, 143, ""},
      {"wait", SIGHUP, 129, ""},
      {"wait", SIGINT, 255, ""},
      {"runerror", 0, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " " + std::to_string(c.signal));
    RunResult run = RunProbe(c.action, c.signal);
    // Even after a signal the program must exit by itself, with 128 plus the signal number for
    // SIGTERM (143) and SIGHUP (129); death by the signal would leave no dump.
    ASSERT_TRUE(WIFEXITED(run.Status)) << run.Status;
    EXPECT_EQ(WEXITSTATUS(run.Status), c.exitCode);
    std::string expected = ProbeScreen();
    // The 14 empty lines are rows 6 to 19 and the 4 after "^C" are rows 21 to 24, so the Z stays
    // on row 25.
    if (c.signal == SIGINT)  // "^C" and a line end at the cursor, row 20
      expected = "Hello\n\n" + std::string(9, ' ') +
                 "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\n\n  grey \xE2\x98\xBA end\n" +
                 std::string(14, '\n') + "^C\n" + std::string(4, '\n') + std::string(79, ' ') +
                 "Z\n";
    if (std::string(c.action) == "runerror") {
      ASSERT_GE(run.Stdout.size(), 32u);
      EXPECT_EQ(run.Stdout.substr(0, expected.size()), expected);
      // The message follows the finished picture. Its middle part is not compared, just the 18
      // characters at its start and the line end.
      EXPECT_EQ(run.Stdout.substr(expected.size(), 18), "Runtime error 002 ");
      EXPECT_EQ(run.Stdout.substr(run.Stdout.size() - 3), ".\r\n");
    } else {
      EXPECT_EQ(run.Stdout, expected);
    }
    // Output that is not a terminal must carry no escape sequence.
    EXPECT_EQ(run.Stdout.find('\x1b'), std::string::npos);
  }
}

TEST(ScreenDump, FileBytesOnStandardOutputLeaveNoDump) {
  RunResult run = RunProbe("stdout");
  ASSERT_TRUE(WIFEXITED(run.Status));
  EXPECT_EQ(WEXITSTATUS(run.Status), 0);
  // The byte C9 stays a single byte here, where the picture would have turned it into three bytes
  // of UTF-8.
  EXPECT_EQ(run.Stdout, "file bytes\r\n\xC9\r\n");
}
