// greet-view -o ended by a signal at each of its system calls in turn
// (tests/support/signal_injection.h): whatever the call, no temporary file
// is left, the output is the old page (or still missing) or the whole new
// one, and the line that the signal's end writes tells a removal only
// before the new page took its place.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/child_env.h"
#include "tests/support/file_bytes.h"
#include "tests/support/signal_injection.h"
#include "tests/view/view_run.h"

namespace {

const char* const OldPage = "the old page";
const char* const Removed = "; the unfinished new file was removed";

struct Case {
  const char* Name;
  int Signal;
  bool OldFile;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.Name; }

class SignalAtEveryCall : public testing::TestWithParam<Case> {};

TEST_P(SignalAtEveryCall, LeavesTheOldPageOrTheNewOneAndNothingElse) {
  const Case& c = GetParam();
  std::string page = DataFile("bulletin.txt");
  SignalInjection injection;
  injection.Signal = c.Signal;
  injection.Prepare = [&](const std::string& dir) {
    if (c.OldFile) WriteFile(dir + "/page.txt", OldPage);
    Command command = ViewCommand({"--text", "-o", "page.txt", DataPath("bulletin.bbs")});
    command.Dir = dir;
    return command;
  };
  int ended = 0, removed = 0, replaced = 0;
  InjectionSummary summary = InjectAtEveryCall(injection, [&](const InjectedRun& run) {
    SCOPED_TRACE(run.At.Call + " #" + std::to_string(run.At.Occurrence));
    const RunResult& r = run.Result;
    bool signalled = WIFSIGNALED(r.Status) && WTERMSIG(r.Status) == c.Signal;
    EXPECT_TRUE(signalled || r.ExitCode == 0) << r.Status << r.Stderr;
    // The page and nothing else, or nothing at all when there was none.
    std::vector<std::string> names = DirectoryNames(run.Dir);
    bool there = names == std::vector<std::string>{"page.txt"};
    EXPECT_TRUE(there || (names.empty() && !c.OldFile)) << testing::PrintToString(names);
    std::string now = there ? ReadFile(run.Dir + "/page.txt") : "";
    bool isNew = there && now == page;
    EXPECT_TRUE(isNew || (c.OldFile ? now == OldPage : !there)) << now;
    bool toldRemoved = r.Stderr.find(Removed) != std::string::npos;
    if (signalled && !r.Stderr.empty()) {
      std::string told = "greet-view: stopped by signal " + std::to_string(c.Signal) + " (SIG" +
                         sigabbrev_np(c.Signal) + ")";
      EXPECT_EQ(r.Stderr.rfind(told, 0), 0u) << r.Stderr;
      // Never a removal told once the new page is in place.
      EXPECT_FALSE(toldRemoved && isNew) << r.Stderr;
      // The old page is said to be kept only when there was one.
      if (toldRemoved) {
        EXPECT_EQ(r.Stderr.find(", the old one kept") != std::string::npos, c.OldFile) << r.Stderr;
      }
    }
    ended += signalled;
    removed += signalled && toldRemoved;
    replaced += isNew;
  });
  if (!summary.Skip.empty()) GTEST_SKIP() << summary.Skip;
  ASSERT_EQ(summary.Traced.ExitCode, 0) << summary.Traced.Stderr;
  // The signal came at every stage: before the temporary file, while it was
  // armed, and after the new page was in place.
  EXPECT_GT(removed, 0);
  EXPECT_GT(ended - removed, 0);
  EXPECT_GT(replaced, 0);
}

INSTANTIATE_TEST_SUITE_P(
    GreetViewOutput, SignalAtEveryCall,
    testing::Values(Case{"TermOverAnOldPage", SIGTERM, true}, Case{"TermWithoutOne", SIGTERM, false},
                    Case{"Usr1OverAnOldPage", SIGUSR1, true}, Case{"Usr1WithoutOne", SIGUSR1, false}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.Name; });

// The listing counts each call per process, and a call of several processes
// as often as the busiest made it; resumed halves, signals and ends are no calls.
TEST(SignalInjection, ListsEachCallAndItsOccurrences) {
  TempDir dir;
  WriteFile(dir / "trace",
            "101   execve(\"/bin/x\", [\"x\"], 0x7ffd /* 3 vars */) = 0\n"
            "101   openat(AT_FDCWD, \"a\", O_RDONLY) = 3\n"
            "101   read(3,  <unfinished ...>\n"
            "102   openat(AT_FDCWD, \"b\", O_RDONLY) = 3\n"
            "101   <... read resumed>\"x\", 1) = 1\n"
            "102   openat(AT_FDCWD, \"c\", O_RDONLY) = 4\n"
            "101   --- SIGCHLD {si_signo=SIGCHLD} ---\n"
            "101   openat(AT_FDCWD, \"d\", O_RDONLY) = 4\n"
            "102   openat(AT_FDCWD, \"e\", O_RDONLY) = 5\n"
            "101   +++ exited with 0 +++\n");
  std::vector<std::string> got;
  for (const InjectionPoint& p : ListCalls(dir / "trace"))
    got.push_back(p.Call + " " + std::to_string(p.Occurrence));
  EXPECT_EQ(got, (std::vector<std::string>{"execve 1", "openat 1", "read 1", "openat 2", "openat 3"}));
}

}  // namespace
