// The ends of greet that come from outside: Ctrl-C and the termination
// signals, delivered while the missing-file report pauses.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>

#include <string>

#include "greet_run.h"
#include "screen_support.h"

namespace {

struct SignalCase {
  int Signal;
  int ExitCode;
  bool Caret;
};

// A failing case names its signal.
void PrintTo(const SignalCase& c, std::ostream* os) { *os << strsignal(c.Signal); }

class SignalDuringPause : public ::testing::TestWithParam<SignalCase> {};

TEST_P(SignalDuringPause, EndsAtOnceWithItsCode) {
  const SignalCase& c = GetParam();
  RunDir dir;
  dir.WriteColours();  // GREET.CFG missing: its report pauses 4 seconds
  ChildProcess p;
  StartGreet(p, dir.Path);
  ASSERT_TRUE(WaitUntilPausing(p.Pid));
  kill(p.Pid, c.Signal);
  RunResult r = FinishProcess(p);
  EXPECT_EQ(r.ExitCode, c.ExitCode);
  // The report stays; a Ctrl-C is echoed at the cursor, under the report.
  const std::string margin(10, ' ');
  std::string report = std::string(8, '\n') + margin +
                       "GREET.CFG not found in current directory!\n\n" + margin +
                       "Please run VOVERUDA.EXE to create the GREET.CFG file fir\n" + margin +
                       "st\n";
  EXPECT_EQ(r.Stdout, report + (c.Caret ? margin + "^C\n" : ""));
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringPause,
                         ::testing::Values(SignalCase{SIGINT, 255, true},
                                           SignalCase{SIGTERM, 143, false},
                                           SignalCase{SIGHUP, 129, false}),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param.Signal)); });

}  // namespace

namespace {

// Started with its standard output closed (as `greet >&-` does), greet must
// not let a file it opens take descriptor 1: QMDATA.DAT, open when the scan
// fails, would receive the screen and the report line.
TEST(StartedWithoutStandardOutput, FilesGetOnlyTheirOwnBytes) {
  RunDir dir;
  dir.WriteConfig();
  dir.WriteColours();  // no user database: the scan fails with QMDATA.DAT open
  // Without faketime, whose own files would take the free descriptor first.
  RunResult r = RunInDir(dir.Path, {"sh", "-c",
                                    std::string("exec env -u LD_PRELOAD ") + GREET_BINARY + " >&-"});
  EXPECT_EQ(r.ExitCode, 3);
  EXPECT_EQ(dir.List(), "");
}

}  // namespace
