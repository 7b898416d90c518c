// Every system call that greet makes, in the runs that its systemd units
// start, is one that their SystemCallFilter=@system-service allows. A call
// outside it would fail there with EPERM (SystemCallErrorNumber=), so that a
// run that works by hand and from cron would break under systemd alone. The
// runs are traced with strace: a night's run as the BBS's account, and as
// root in root's own run directory and in the BBS's (where greet becomes
// the BBS's account), a run without its database, one without GREET.CFG
// (its report and pause), and one ended by SIGTERM while it replaces the
// bulletin (the signal injected at a chosen call, so that it always comes
// there).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged.h"

namespace {

// The calls of one set of systemd-analyze's listing of them all, its nested
// sets taken in: a line "@name" opens a set, and each indented line under it
// is a comment ("# ..."), a nested "@set" or a call.
std::set<std::string> CallsOfSet(const std::string& listing, const std::string& wanted) {
  std::map<std::string, std::vector<std::string>> sets;
  std::string current;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("@")) current = line;
    else if (!line.starts_with("    ")) current.clear();
    else if (line[4] != '#' && !current.empty()) sets[current].push_back(line.substr(4));
  }
  std::set<std::string> calls, seen;
  std::vector<std::string> todo = {wanted};
  while (!todo.empty()) {
    std::string set = todo.back();
    todo.pop_back();
    if (!seen.insert(set).second) continue;
    for (const std::string& member : sets[set]) {
      if (member.starts_with("@")) todo.push_back(member);
      else calls.insert(member);
    }
  }
  return calls;
}

// The calls of a trace that `strace -f -o` wrote, each with its first line.
std::map<std::string, std::string> CallsOfTrace(const std::string& trace) {
  static const std::regex call(R"(^(?:\d+ +)?(?:<\.\.\. )?([a-z_][a-z0-9_]*)(?:\(| resumed>))");
  std::map<std::string, std::string> calls;
  std::istringstream lines(trace);
  std::smatch match;
  for (std::string line; std::getline(lines, line);)
    if (std::regex_search(line, match, call)) calls.emplace(match[1], line);  // not "--- SIG..."
  return calls;
}

void OwnTreeAsNobody(const std::string& root) {
  ASSERT_EQ(lchown(root.c_str(), NobodyId, NobodyId), 0) << root;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    ASSERT_EQ(lchown(entry.path().c_str(), NobodyId, NobodyId), 0) << entry.path();
}

struct TracedRun {
  const char* Name;
  bool AsTheBbsAccount;   // as the units run it; else as root
  bool TheBbssDirectory;  // the run directory the BBS's account's; else root's
  const char* Removed;    // a file of the run directory taken away first, or ""
  const char* Inject;    // strace's -e inject= for the run, or ""
  int ExitCode;
  const char* Calls;     // a call that shows the run took its way
  const char* Option = "";  // greet's option, or ""
};

void PrintTo(const TracedRun& c, std::ostream* os) { *os << c.Name; }

class SystemCalls : public ::testing::TestWithParam<TracedRun> {};

TEST_P(SystemCalls, EveryCallIsInTheUnitsFilter) {
  const TracedRun& c = GetParam();
  const std::string strace = ProgramPath("strace"), analyze = ProgramPath("systemd-analyze");
  if (strace.empty() || analyze.empty()) GTEST_SKIP() << "needs strace and systemd-analyze";
  const bool root = geteuid() == 0;
  if (!c.AsTheBbsAccount && c.TheBbssDirectory && !root)
    GTEST_SKIP() << "a run as root in another account's directory needs root";
  if (c.AsTheBbsAccount && !WhyNoUnprivilegedChild().empty())
    GTEST_SKIP() << WhyNoUnprivilegedChild();

  Command listing;
  listing.Args = {analyze, "syscall-filter"};
  const RunResult sets = RunProcess(listing);
  const std::set<std::string> allowed = CallsOfSet(sets.Stdout, "@system-service");
  for (const char* call : {"read", "openat", "renameat", "rt_sigaction", "exit_group"})
    ASSERT_TRUE(allowed.count(call)) << call << " not read from systemd-analyze's @system-service in\n"
                                     << sets.Stdout.substr(0, 300) << sets.Stderr;

  // The demo's settings (the display file NEWUSERS.BBS beside them, the
  // database under the run directory), a caller of today and yesterday's
  // bulletin.
  TempDir run, traces;
  std::filesystem::copy_file(std::string(GREET_SOURCE_DIR) + "/examples/demo/GREET.CFG", run / "GREET.CFG");
  std::filesystem::copy_file(std::string(GREET_SOURCE_DIR) + "/examples/demo/COLORS.CFG", run / "COLORS.CFG");
  MakeDirs(run / "DATA");
  Command users;
  users.Args = {MAKE_USERS_BINARY, run / "DATA/ALLUSERS.DAT", "Sysop|Port Ellis|Me|||9000",
                "Pat|Lakeview|Ny|||0"};
  ASSERT_EQ(RunProcess(users).ExitCode, 0);
  WriteFile(run / "NEWUSERS.BBS", "yesterday's bulletin\r\n");
  if (*c.Removed) std::filesystem::remove(run / c.Removed);
  if (c.TheBbssDirectory && root) {
    OwnTreeAsNobody(run.Path);
    OwnTreeAsNobody(traces.Path);
  }

  // As a unit starts it: standard input and output /dev/null, little of an
  // environment.
  Command traced;
  traced.Args = {strace, "-f", "-qq", "-o", traces / "trace", "-e", "trace=all"};
  if (*c.Inject) {
    traced.Args.push_back("-e");
    traced.Args.push_back(std::string("inject=") + c.Inject);
  }
  traced.Args.push_back(GREET_BINARY);
  if (*c.Option) traced.Args.push_back(c.Option);
  traced.Dir = run.Path;
  traced.Env = {"PATH=/usr/bin:/bin", "LANG=C.UTF-8"};
  traced.Unprivileged = c.AsTheBbsAccount;
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(null, 0);
  traced.StdoutFd = null;
  RunResult r = RunProcess(traced);
  close(null);
  EXPECT_EQ(r.ExitCode, c.ExitCode) << r.Stderr;
  EXPECT_EQ(c.ExitCode == 0, r.Stderr.empty()) << r.Stderr;

  const std::map<std::string, std::string> calls = CallsOfTrace(ReadFile(traces / "trace"));
  EXPECT_TRUE(calls.count("execve") && calls.count(c.Calls))
      << "the trace lacks execve or " << c.Calls << "; it has " << calls.size() << " calls";
  for (const auto& [name, line] : calls)
    EXPECT_TRUE(allowed.count(name)) << name << " is not in @system-service: " << line;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SystemCalls,
    ::testing::Values(TracedRun{"ANightsRun", true, true, "", "", 0, "renameat"},
                      TracedRun{"AsRoot", false, false, "", "", 0, "renameat"},
                      TracedRun{"AsRootInTheBbssDirectory", false, true, "", "", 0, "setresuid"},
                      TracedRun{"WithoutTheDatabase", true, true, "DATA/ALLUSERS.DAT", "", 2,
                                "openat"},
                      TracedRun{"WithoutItsSettings", true, true, "GREET.CFG", "", 2, "ppoll"},
                      // The temporary bulletin made, its mode set: the signal's end removes it.
                      TracedRun{"EndedBySigterm", true, true, "", "fchmod:signal=SIGTERM:when=1",
                                143, "unlinkat"},
                      // A check looks at what a run would write; a trial run keeps its
                      // list in a file with no name.
                      TracedRun{"ACheck", true, true, "", "", 0, "read", "--check"},
                      TracedRun{"ADryRun", true, true, "", "", 0, "openat", "--dry-run"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
