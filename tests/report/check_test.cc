// greet --check and greet --dry-run through the real binary: a check reads
// and judges the set-up as a run does and ends with the run's code and
// line, and a trial run writes tonight's bulletin to standard output; both
// leave the run directory byte for byte and name for name as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "greet_run.h"

namespace {

// Every name under the run directory with its bytes (a directory's as "/").
std::map<std::string, std::string> Contents(const std::string& dir) {
  std::map<std::string, std::string> all;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    std::string name = entry.path().lexically_relative(dir).string();
    all[name] = entry.is_regular_file() && !entry.is_symlink() ? ReadFile(entry.path()) : "/";
  }
  return all;
}

// A QMDATA.DAT of the account's alone, its lock held as another run holds
// it, for as long as this lives.
struct HeldList {
  int Fd = -1;
  HeldList(const RunDir& dir, const std::string& bytes) {
    WriteFile(dir / "QMDATA.DAT", bytes);
    chmod((dir / "QMDATA.DAT").c_str(), 0600);
    Fd = open((dir / "QMDATA.DAT").c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd >= 0 && flock(Fd, LOCK_EX) != 0) {
      close(Fd);
      Fd = -1;
    }
  }
  ~HeldList() {
    if (Fd >= 0) close(Fd);
  }
};

struct CheckCase {
  const char* Name;
  void (*Change)(RunDir& dir);
  int ExitCode;
  std::vector<std::string> Tells;  // what standard output holds, with DIR for the run directory
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.Name; }

std::string WithRunDir(std::string text, const std::string& dir) {
  for (std::size_t at; (at = text.find("DIR")) != std::string::npos;) text.replace(at, 3, dir);
  return text;
}

// The text with the run directory's path as DIR.
std::string Masked(std::string text, const std::string& dir) {
  for (std::size_t at; (at = text.find(dir)) != std::string::npos;)
    text.replace(at, dir.size(), "DIR");
  return text;
}

const CheckCase CheckCases[] = {
    {"Good",
     [](RunDir&) {},
     0,
     {"GREET.CFG: DIR/GREET.CFG\n", "  title 1 (line 2): New Callers\n",
      "  days (line 6): 7: first calls from 2024-03-03 (03/03/24) to 2024-03-10 (03/10/24)\n",
      "user database: DIR/BBS/DATA/ALLUSERS.DAT, 3 records of 733 bytes",
      "  callers who would be listed: 1\n",
      "QMDATA.DAT: DIR/QMDATA.DAT would be rewritten, mode 0600, locked while greet runs\n",
      "display file: DIR/NEWUSERS.BBS would be replaced whole\n",
      "no warnings; a run now would end with 0\n"}},
    {"NoConfig", NoConfig, 2, {}},
    {"NoDatabase",
     [](RunDir& d) { std::filesystem::remove(d.UsersPath()); },
     2,
     {"COLORS.CFG: DIR/COLORS.CFG\n"}},
    {"LineSixNotANumber",
     [](RunDir& d) {
       d.Days = "7x";
       d.WriteConfig();
     },
     106,
     {}},
    {"DisplayRefused",
     [](RunDir& d) {
       d.DisplayName = "BBS\\DATA\\ALLUSERS.DAT";
       d.WriteConfig();
     },
     5,
     {"  callers who would be listed: 1\n"}},
    {"DisplayWrittenInPlace",
     [](RunDir& d) {
       ASSERT_EQ(link((d / "NEWUSERS.BBS").c_str(), (d / "SECOND.BBS").c_str()), 0);
     },
     0,
     {"display file: DIR/NEWUSERS.BBS would be written in place, as it has a second hard link\n"}},
    {"TitleInUtf8",
     [](RunDir& d) {
       d.Title1 = "Caf\xC3\xA9";
       d.WriteConfig();
     },
     0,
     {"warning: line 2 of GREET.CFG (title 1) reads as UTF-8", "iconv -f UTF-8 -t CP437",
      "1 warning; a run now would end with 0\n"}},
    {"DatabaseCut",
     [](RunDir& d) { WriteFile(d.UsersPath(), ReadFile(d.UsersPath()) + "xyz"); },
     0,
     {"warning: the user database is not a whole number of 733-byte records"}},
};

class Check : public testing::TestWithParam<CheckCase> {};

// The code that the run would end with, its one line on standard error
// (the same as the run's), what was found on standard output, and nothing
// changed: no QMDATA.DAT made, no bulletin, no temporary file, no pause.
TEST_P(Check, EndsAsTheRunWouldAndChangesNothing) {
  const CheckCase& c = GetParam();
  RunDir dir;
  PreparedWithPat(dir);
  WriteFile(dir / "QMDATA.DAT", "yesterday's list");
  ASSERT_EQ(chmod((dir / "QMDATA.DAT").c_str(), 0600), 0);
  WriteFile(dir / "NEWUSERS.BBS", "yesterday's bulletin");
  c.Change(dir);
  auto before = Contents(dir.Path);
  RunResult check = RunInDir(dir.Path, {GREET_BINARY, "--check"});
  EXPECT_EQ(Contents(dir.Path), before);
  EXPECT_EQ(check.ExitCode, c.ExitCode) << check.Stdout << check.Stderr;
  for (const std::string& told : c.Tells)
    EXPECT_NE(check.Stdout.find(WithRunDir(told, dir.Path)), std::string::npos) << check.Stdout;
  // The run itself on a copy of the directory: the same end.
  RunDir copy;
  std::filesystem::copy(dir.Path, copy.Path,
                        std::filesystem::copy_options::recursive |
                            std::filesystem::copy_options::overwrite_existing |
                            std::filesystem::copy_options::copy_symlinks);
  RunResult run = RunGreet(copy.Path);
  EXPECT_EQ(run.ExitCode, check.ExitCode) << run.Stderr;
  EXPECT_EQ(Masked(check.Stderr, dir.Path), Masked(run.Stderr, copy.Path));
}

INSTANTIATE_TEST_SUITE_P(Cases, Check, testing::ValuesIn(CheckCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Another greet holding the run directory's lock is told, not waited for:
// 32, as the run ends.
TEST(CheckLock, AnotherRunHoldingTheListIsTold) {
  RunDir dir;
  PreparedWithPat(dir);
  HeldList held(dir, "the other run's list");
  ASSERT_GE(held.Fd, 0);
  auto before = Contents(dir.Path);
  RunResult check = RunInDir(dir.Path, {GREET_BINARY, "--check"});
  EXPECT_EQ(check.ExitCode, 32) << check.Stdout;
  EXPECT_EQ(check.Stderr.rfind("greet: another greet is running in " + dir.Path, 0), 0u)
      << check.Stderr;
  EXPECT_EQ(Contents(dir.Path), before);
}

// A trial run's standard output is the bulletin that a run on the same day
// writes, byte for byte, and it writes no file and takes no lock.
TEST(DryRun, WritesTonightsBulletinToStandardOutputAndNoFile) {
  for (bool named : {true, false}) {
    SCOPED_TRACE(named ? "line 5 names the display file" : "line 5 empty");
    RunDir dir;
    dir.DisplayName = named ? "NEWUSERS.BBS" : "";
    PreparedWithTwentyCallers(dir);
    RunResult trial;
    auto before = Contents(dir.Path);
    {
      // Held as another run would: a trial run takes no lock.
      HeldList held(dir, "yesterday's list");
      ASSERT_GE(held.Fd, 0);
      before = Contents(dir.Path);
      trial = RunInDir(dir.Path, {GREET_BINARY, "--dry-run"});
    }
    EXPECT_EQ(trial.ExitCode, 0) << trial.Stderr;
    EXPECT_EQ(trial.Stderr, "");
    EXPECT_EQ(Contents(dir.Path), before);
    RunResult run = RunGreet(dir.Path);
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(trial.Stdout, named ? dir.Display() : run.Stdout);
  }
}

// The display file's refusals hold in a trial run as in a run: the same
// code and line, nothing on standard output.
TEST(DryRun, RefusesTheDisplayFileAsTheRunDoes) {
  RunDir dir;
  dir.DisplayName = "GREET.CFG";
  PreparedWithPat(dir);
  auto before = Contents(dir.Path);
  RunResult trial = RunInDir(dir.Path, {GREET_BINARY, "--dry-run"});
  EXPECT_EQ(trial.ExitCode, 5);
  EXPECT_EQ(trial.Stdout.find("@CLS@"), std::string::npos);
  EXPECT_NE(trial.Stderr.find("line 5 of GREET.CFG names GREET.CFG"), std::string::npos)
      << trial.Stderr;
  EXPECT_EQ(Contents(dir.Path), before);
}

// --check with --dry-run is a command line that asks two things at once.
TEST(CheckAndDryRun, TogetherAreRefused) {
  RunDir dir;
  PreparedWithPat(dir);
  RunResult r = RunInDir(dir.Path, {GREET_BINARY, "--dry-run", "--check"});
  EXPECT_EQ(r.ExitCode, 64);
  EXPECT_EQ(r.Stderr, "greet: --check and --dry-run cannot be used together; see greet --help\n");
  EXPECT_FALSE(FileExists(dir / "QMDATA.DAT"));
}

}  // namespace
