// Runs of greet racing for one QMDATA.DAT, their steps put in a chosen
// order by the exchange-order shim (names moved between them by the
// file-race shim): whatever the order, one run holds the list, no other
// runs beside it, and nothing hidden is left.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "greet_run.h"
#include "tests/support/child_env.h"

namespace {

// greet in dir as one role of the shim, its steps after the given events;
// the file-race shim's settings, if any, in `races`.
Command Role(const RunDir& dir, const TempDir& events, const std::string& role,
             const std::vector<std::string>& after, const std::vector<std::string>& races = {}) {
  Command c;
  std::string preload = EXCHANGE_ORDER_LIBRARY;
  if (!races.empty()) preload += std::string(":") + FILE_RACE_LIBRARY;
  c.Args = {"sh", "-c", "LD_PRELOAD=\"$LD_PRELOAD:$1\" exec \"$0\"", GREET_BINARY, preload};
  c.Dir = dir.Path;
  std::vector<std::string> set = {"GREET_SHIM_ROLE=" + role, "GREET_SHIM_EVENTS=" + events.Path};
  for (const std::string& a : after)
    if (!a.empty()) set.push_back(a);
  set.insert(set.end(), races.begin(), races.end());
  c.Env = EnvironmentWith(set);
  return c;
}

std::string HiddenLists(const std::string& dir) {
  std::string found;
  for (const std::string& entry : DirectoryNames(dir))
    if (entry.rfind(".QMDATA.DAT.", 0) == 0) found += entry + " ";
  return found;
}

// An old list that others could open, so that each run puts a fresh one in
// its place. A wins the exchange; B and C, which opened the old list
// before A's exchange, exchange after it, with `b` and `c` the order of
// their later steps. A fourth run D, started once B and C are done, must
// find A's list under the name and held: A's check that the name still
// leads to its lock waits until D has tried the lock.
struct Crossing {
  std::vector<std::string> B, C;
  // A's list may be taken away in the crossing: then A finds its name
  // leading elsewhere and D holds the list instead; one of the two runs.
  bool EitherOfAAndD = false;
};

void ExpectTheWinnerAlone(const Crossing& order) {
  RunDir dir;
  PreparedWithPat(dir);
  WriteFile(dir / "QMDATA.DAT", "yesterday's list");
  ASSERT_EQ(chmod((dir / "QMDATA.DAT").c_str(), 0644), 0);
  TempDir events;
  ChildProcess a, b, c, d;
  StartProcess(a, Role(dir, events, "A",
                       {"GREET_SHIM_AFTER_exchange1=B.open1,C.open1",
                        "GREET_SHIM_AFTER_look1=D.lock1"}));
  std::vector<std::string> afterB = {"GREET_SHIM_AFTER_exchange1=A.exchange1"};
  afterB.insert(afterB.end(), order.B.begin(), order.B.end());
  std::vector<std::string> afterC = {"GREET_SHIM_AFTER_exchange1=B.exchange1"};
  afterC.insert(afterC.end(), order.C.begin(), order.C.end());
  StartProcess(b, Role(dir, events, "B", afterB));
  StartProcess(c, Role(dir, events, "C", afterC));
  RunResult rb = FinishProcess(b), rc = FinishProcess(c);
  // Should D take the list, it holds it until A has tried it again.
  StartProcess(
      d, Role(dir, events, "D", {order.EitherOfAAndD ? "GREET_SHIM_AFTER_look1=A.lock2" : ""}));
  RunResult rd = FinishProcess(d), ra = FinishProcess(a);

  std::vector<const RunResult*> refused = {&rb, &rc, &rd};
  if (order.EitherOfAAndD && rd.ExitCode == 0) refused.back() = &ra;
  const RunResult& ran = refused.back() == &ra ? rd : ra;
  EXPECT_EQ(ran.ExitCode, 0) << ran.Stderr;
  for (const RunResult* r : refused) {
    EXPECT_EQ(r->ExitCode, 32) << r->Stderr;
    EXPECT_NE(r->Stderr.find("another greet is running in "), std::string::npos) << r->Stderr;
  }
  EXPECT_NE(dir.List().find("New Callers In The Last 7 Days\r\n"), std::string::npos) << dir.List();
  EXPECT_NE(dir.Display().find("@PAUSE@"), std::string::npos);
  EXPECT_EQ(HiddenLists(dir.Path), "");
}

// C's exchange crosses B's before B has put A's list back: B sees C's file
// under the name and waits; C, the latest, backs off first, then B.
TEST(ListRace, TheLatestOfTwoCrossedExchangesBacksOffFirst) {
  ExpectTheWinnerAlone({{"GREET_SHIM_AFTER_look1=C.exchange1", "GREET_SHIM_AFTER_exchange2=C.exchange1"},
                        {"GREET_SHIM_AFTER_exchange2=B.exchange2|B.look1"}});
}

// C's exchange comes between B's look (which found its own file under the
// name) and B's swap-back. Each run removes its own fresh file from under
// whichever hidden name the crossing left it, and however B's and C's
// swap-backs meet, one run holds the list under its name: A, or (when the
// swap-backs took A's list away) D, A finding its name leading elsewhere.
TEST(ListRace, AnExchangeBetweenTheLookAndTheSwapBackLeavesOneRunHoldingTheList) {
  ExpectTheWinnerAlone({{"GREET_SHIM_AFTER_exchange2=C.exchange1"},
                        {"GREET_SHIM_AFTER_exchange1=B.exchange1,B.look1"},
                        true});
}

// A name that leads elsewhere each time the run has taken its lock: the
// create begins again three times, then the run stops with 32 and says so.
TEST(ListRace, ALockOnAFileNoLongerNamedIsTakenAgainThenGivenUp) {
  RunDir dir;
  PreparedWithPat(dir);
  WriteFile(dir / "NEWUSERS.BBS", "yesterday's bulletin");
  TempDir events;
  Command c = Role(dir, events, "A", {}, {"GREET_SHIM_NEW_FILE_AFTER_LOCK=QMDATA.DAT"});
  RunResult r = RunProcess(c);
  EXPECT_EQ(r.ExitCode, 32) << r.Stderr;
  EXPECT_EQ(r.Stderr, "greet: another greet is replacing QMDATA.DAT in " + dir.Path +
                          "; try again later (run-time error 032); yesterday's bulletin " +
                          dir.Path + "/NEWUSERS.BBS was kept\n");
  EXPECT_TRUE(FileExists(events / "A.lock4"));
  EXPECT_FALSE(FileExists(events / "A.lock5"));
  EXPECT_EQ(dir.Display(), "yesterday's bulletin");
}

}  // namespace
