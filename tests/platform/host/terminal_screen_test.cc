// The probe program in a real terminal (tmux): the cells in their places and
// colours, and the terminal put back however the program ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "tests/support/pane_text.h"
#include "tests/support/process.h"
#include "tests/support/shell_quote.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmux_pane.h"

namespace {

// A tmux pane of 80 x 25 running the probe, then printing its exit code and
// whether the terminal echoes.
class TmuxProbe {
 public:
  explicit TmuxProbe(const std::string& action) {
    pidFile_ = dir_ / "probe.pid";
    std::string command = "LC_ALL=C.UTF-8 ASAN_OPTIONS=verify_asan_link_order=0 " +
                          ShellQuote(TEST_PROGRAM_DIR "/screen_probe") + " " + action + " " +
                          ShellQuote(pidFile_) +
                          "; echo rc=$?; stty -a | tr ' ' '\\n' | grep -x -- '-\\?echo'; echo probe done; sleep 5";
    StartTmux(session_, 80, 25, dir_.Path, command);
  }

  void SendKeys(const std::string& keys) { TmuxCommand(session_, {"send-keys", keys}); }
  std::string Screen() { return CapturePane(session_); }
  std::string Coloured() { return CapturePane(session_, true); }
  std::string Cursor() { return PaneFormat(session_, "#{cursor_flag} #{cursor_x} #{cursor_y}"); }
  bool WaitFor(const std::string& text) { return WaitForPane(session_, text); }
  int WaitForPid() { return WaitForPidFile(pidFile_); }

 private:
  TempDir dir_;
  std::string pidFile_;
  TmuxSession session_;
};

void ExpectProbeCells(const std::vector<std::string>& rows) {
  ASSERT_GE(rows.size(), 25u);
  EXPECT_EQ(rows[0], "Hello");
  EXPECT_EQ(rows[2], std::string(9, ' ') + "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97");
  EXPECT_EQ(rows[4], "  grey \xE2\x98\xBA end");
  EXPECT_EQ(rows[24], std::string(79, ' ') + "Z");
}

}  // namespace

TEST(TerminalScreen, CellsInPlaceAndColourAndTheTerminalPutBack) {
  TmuxProbe probe("show");
  ASSERT_TRUE(probe.WaitFor("probe done")) << probe.Screen();
  std::vector<std::string> rows = SplitLines(probe.Screen());
  ExpectProbeCells(rows);
  EXPECT_EQ(rows[19], "rc=0");  // written after the end, at the cursor
  EXPECT_EQ(rows[20], "echo");
  std::vector<std::string> coloured = SplitLines(probe.Coloured());
  ASSERT_GE(coloured.size(), 25u);
  EXPECT_EQ(coloured[0].rfind("\x1b[93m\x1b[44mHello", 0), 0u) << coloured[0];
  EXPECT_NE(coloured[2].find("\x1b[97m\x1b[41m\xE2\x95\x94"), std::string::npos) << coloured[2];
  // The blanks after it are light grey on black, not the terminal's own
  // colours, and so is the next row.
  EXPECT_NE(coloured[2].find("\xE2\x95\x97\x1b[37m\x1b[40m"), std::string::npos) << coloured[2];
  EXPECT_EQ(coloured[4], "  grey \xE2\x98\xBA end");
  EXPECT_NE(coloured[24].find("\x1b[5m\x1b[92mZ"), std::string::npos) << coloured[24];
  EXPECT_EQ(probe.Cursor().substr(0, 1), "1");
}

TEST(TerminalScreen, CtrlCEndsWith255AndPutsTheTerminalBack) {
  TmuxProbe probe("wait");
  ASSERT_GT(probe.WaitForPid(), 0);
  ASSERT_TRUE(probe.WaitFor("Hello"));
  EXPECT_EQ(probe.Cursor(), "0 0 19");  // hidden while the probe waits
  probe.SendKeys("C-c");
  ASSERT_TRUE(probe.WaitFor("probe done")) << probe.Screen();
  std::vector<std::string> rows = SplitLines(probe.Screen());
  ExpectProbeCells(rows);
  EXPECT_EQ(rows[19], "^C");  // at the cursor, with a line end
  std::string after;
  for (std::size_t i = 20; i < rows.size(); ++i) after += rows[i] + "|";
  EXPECT_NE(after.find("rc=255|echo|"), std::string::npos) << after;
  EXPECT_EQ(probe.Cursor().substr(0, 1), "1");
}

TEST(TerminalScreen, SigtermEndsWith143AndPutsTheTerminalBack) {
  TmuxProbe probe("wait");
  int pid = probe.WaitForPid();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(probe.WaitFor("Hello"));
  kill(pid, SIGTERM);
  ASSERT_TRUE(probe.WaitFor("probe done")) << probe.Screen();
  std::vector<std::string> rows = SplitLines(probe.Screen());
  ExpectProbeCells(rows);
  EXPECT_EQ(rows[19], "rc=143");  // no "^C"
  EXPECT_EQ(rows[20], "echo");
  EXPECT_EQ(probe.Cursor().substr(0, 1), "1");
}
