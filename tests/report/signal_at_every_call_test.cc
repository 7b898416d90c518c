// A termination signal (SIGTERM, which greet notes and ends by) and an
// asynchronous fatal one (SIGUSR1) at every system call of a normal run,
// one run per call, by strace: whatever the moment, no hidden file is left
// (".greet-XXXXXX", ".QMDATA.DAT.XXXXXX"), QMDATA.DAT is there, and the
// bulletin is yesterday's or today's whole one. The list is the account's
// alone, or one that others could open (replaced by a fresh file).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <string>
#include <vector>

#include "greet_run.h"
#include "tests/support/child_env.h"
#include "tests/support/signal_injection.h"

namespace {

const std::string Yesterday = "yesterday's bulletin";

struct Case {
  const char* Name;
  int Signal;
  mode_t ListMode;  // yesterday's QMDATA.DAT
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.Name; }

class SignalAtEveryCall : public testing::TestWithParam<Case> {};

TEST_P(SignalAtEveryCall, LeavesNoHiddenFileAndAWholeBulletin) {
  const Case& c = GetParam();
#ifdef GREET_NO_FATAL_HANDLERS
  if (c.Signal != SIGTERM) GTEST_SKIP() << "built for the sanitizers, whose own reports take the fatal signals";
#endif
  // The settings and the database once; each run gets copies. Not under
  // faketime, whose shared memory a process that the signal ends leaves
  // behind: the runs' today is the real one, and so is today's bulletin.
  RunDir source;
  source.WriteConfig();
  source.WriteColours();
  MakeDirs(source / "BBS/DATA");
  Command make;
  make.Args = {MAKE_USERS_BINARY, source.UsersPath(), "-", "Pat|Lakeview|Ny|||0", "Old|C|S|||30"};
  ASSERT_EQ(RunProcess(make).ExitCode, 0);
  const std::string config = ReadFile(source / "GREET.CFG"), colours = ReadFile(source / "COLORS.CFG"),
                    users = ReadFile(source.UsersPath());
  Command reference;
  reference.Args = {GREET_BINARY};
  reference.Dir = source.Path;
  ASSERT_EQ(RunProcess(reference).ExitCode, 0);
  const std::string today = source.Display();
  ASSERT_NE(today.find("Pat"), std::string::npos);

  SignalInjection injection;
  injection.Signal = c.Signal;
  injection.Prepare = [&](const std::string& dir) {
    WriteFile(dir + "/GREET.CFG", config);
    WriteFile(dir + "/COLORS.CFG", colours);
    MakeDirs(dir + "/BBS/DATA");
    WriteFile(dir + "/BBS/DATA/ALLUSERS.DAT", users);
    WriteFile(dir + "/NEWUSERS.BBS", Yesterday);
    WriteFile(dir + "/QMDATA.DAT", "yesterday's list");
    chmod((dir + "/QMDATA.DAT").c_str(), c.ListMode);
    Command command;
    command.Args = {GREET_BINARY};
    return command;
  };
  int ended = 0, kept = 0, replaced = 0;
  InjectionSummary summary = InjectAtEveryCall(injection, [&](const InjectedRun& run) {
    SCOPED_TRACE(run.At.Call + " #" + std::to_string(run.At.Occurrence));
    const RunResult& r = run.Result;
    EXPECT_TRUE(r.ExitCode == 0 || r.ExitCode == 128 + c.Signal) << r.Status << r.Stderr;
    for (const std::string& name : DirectoryNames(run.Dir))
      EXPECT_NE(name[0], '.') << "left behind: " << name;
    EXPECT_TRUE(FileExists(run.Dir + "/QMDATA.DAT"));
    std::string bulletin = ReadFile(run.Dir + "/NEWUSERS.BBS");
    EXPECT_TRUE(bulletin == Yesterday || bulletin == today) << bulletin;
    ended += r.ExitCode != 0;
    kept += bulletin == Yesterday;
    replaced += bulletin == today;
  });
  if (!summary.Skip.empty()) GTEST_SKIP() << summary.Skip;
  ASSERT_EQ(summary.Traced.ExitCode, 0) << summary.Traced.Stderr;
  // The signal came before the bulletin was replaced, and after.
  EXPECT_GT(ended, 0);
  EXPECT_GT(kept, 0);
  EXPECT_GT(replaced, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Greet, SignalAtEveryCall,
    testing::Values(Case{"TermOwnList", SIGTERM, 0600}, Case{"TermOpenList", SIGTERM, 0644},
                    Case{"Usr1OwnList", SIGUSR1, 0600}, Case{"Usr1OpenList", SIGUSR1, 0644}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.Name; });

}  // namespace
