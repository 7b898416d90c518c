// greet run as root against an account that shares the BBS's directories
// (here nobody): settings obeyed only when no other account can change
// them, a run directory of another account's run as that account, a root
// run directory that others may write refused before anything is read, and
// a user database reached through a second hard link that another account
// may have planted refused. Through the real greet, as root.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "greet_run.h"
#include "tests/support/child_env.h"

namespace {

constexpr uid_t Unknown = 54321;  // an account with no passwd entry
constexpr gid_t UnknownGroup = 54322;

std::string SkipUnlessRoot() {
  if (geteuid() != 0) return "the rules bind a run as root";
  return WhyNoUnprivilegedChild();
}

void OwnAll(const std::string& path, uid_t uid, gid_t gid) {
  ASSERT_EQ(lchown(path.c_str(), uid, gid), 0);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
    ASSERT_EQ(lchown(entry.path().c_str(), uid, gid), 0) << entry.path();
}

struct stat StatusOf(const std::string& path) {
  struct stat st {};
  lstat(path.c_str(), &st);
  return st;
}

int Lines(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')); }

// greet under strace (after faketime, which is not traced), the calls that
// tell whose files it opened, and as whom.
struct Traced {
  RunResult Result;
  std::vector<std::string> Calls;
  // The index of the first call that holds `what`, or -1.
  int First(const std::string& what) const {
    for (std::size_t i = 0; i < Calls.size(); ++i)
      if (Calls[i].find(what) != std::string::npos) return int(i);
    return -1;
  }
};

Traced TraceGreet(const std::string& dir) {
  Traced t;
  std::string trace = dir + ".trace";
  // The sanitizer's leak check cannot run under ptrace: off for the traced run.
  t.Result = RunInDir(dir, {"strace", "-qq", "-o", trace, "-E",
                            "ASAN_OPTIONS=" + ChildAsanOptions() + ":detect_leaks=0", "-e",
                            "trace=openat,setgroups,setresgid,setresuid", GREET_BINARY});
  std::ifstream lines(trace);
  for (std::string line; std::getline(lines, line);) t.Calls.push_back(line);
  std::filesystem::remove(trace);
  return t;
}

// A root-only file, the kind that line 5 or a planted hard link would aim
// at, in a root-only directory beside the run directory.
struct Victim {
  TempDir Dir;
  std::string Path = Dir / "authorized_keys";
  Victim() {
    WriteFile(Path, "root's own key\n");
    chmod(Path.c_str(), 0600);
  }
};

// --- Settings that another account could change -------------------------

struct SettingsCase {
  const char* Name;
  bool Unprivileged;  // run as nobody instead of root
  void (*Change)(RunDir& dir);
  const char* File;   // the file the line names
  const char* Owned;  // its owner and mode, as the line gives them
  const char* Fix;    // the command the line gives, for DIR/File
};

void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.Name; }

const SettingsCase SettingsCases[] = {
    {"ConfigOfAnotherAccount", false,
     [](RunDir& d) { ASSERT_EQ(chown((d / "GREET.CFG").c_str(), NobodyId, 0), 0); }, "GREET.CFG",
     "owner nobody, mode 0644", "chown root "},
    {"ConfigWritableByItsGroup", false,
     [](RunDir& d) { ASSERT_EQ(chmod((d / "GREET.CFG").c_str(), 0664), 0); }, "GREET.CFG",
     "owner root, mode 0664", "chmod go-w "},
    {"ConfigThroughRootsLinkToAnotherAccountsFile", false,
     [](RunDir& d) {
       MakeDirs(d / "theirs");
       std::filesystem::rename(d / "GREET.CFG", d / "theirs/GREET.CFG");
       ASSERT_EQ(chown((d / "theirs/GREET.CFG").c_str(), NobodyId, 0), 0);
       ASSERT_EQ(symlink("theirs/GREET.CFG", (d / "GREET.CFG").c_str()), 0);
     },
     "GREET.CFG", "owner nobody, mode 0644", "chown root "},
    {"ColoursWritableByAll", false,
     [](RunDir& d) { ASSERT_EQ(chmod((d / "COLORS.CFG").c_str(), 0666), 0); }, "COLORS.CFG",
     "owner root, mode 0666", "chmod go-w "},
    // Any other account: root's settings are trusted, others' write bit is not.
    {"UnprivilegedConfigWritableByAll", true,
     [](RunDir& d) { ASSERT_EQ(chmod((d / "GREET.CFG").c_str(), 0666), 0); }, "GREET.CFG",
     "owner root, mode 0666", "chmod o-w "},
};

class UntrustedSettings : public testing::TestWithParam<SettingsCase> {};

// Refused with 5 and one line that names the file, its owner and mode and
// the command that mends it; before any file that the settings name is
// opened: line 5's root-only file is untouched, the database never opened,
// no QMDATA.DAT made.
TEST_P(UntrustedSettings, AreRefusedBeforeAnythingTheyNameIsOpened) {
  const SettingsCase& c = GetParam();
  std::string why = SkipUnlessRoot();
  if (!why.empty()) GTEST_SKIP() << why;
  Victim victim;
  RunDir dir;
  dir.DisplayName = victim.Path;
  PreparedWithPat(dir);
  ASSERT_EQ(chmod(dir.Path.c_str(), c.Unprivileged ? 0777 : 0755), 0);
  c.Change(dir);
  RunResult r;
  std::vector<std::string> calls;
  if (c.Unprivileged) {
    r = RunInDir(dir.Path, {GREET_BINARY}, true);
  } else {
    Traced t = TraceGreet(dir.Path);
    r = t.Result;
    EXPECT_EQ(t.First("ALLUSERS"), -1) << ReadFile(dir / "GREET.CFG");
    EXPECT_EQ(t.First("authorized_keys"), -1);
  }
  EXPECT_EQ(r.ExitCode, 5) << r.Stdout << r.Stderr;
  EXPECT_EQ(r.Stdout.find("Runtime error"), std::string::npos);
  std::string file = dir / c.File;
  EXPECT_EQ(r.Stderr.rfind("greet: " + file + ": another account could change these settings (" +
                               c.Owned + "); ",
                           0),
            0u)
      << r.Stderr;
  EXPECT_NE(r.Stderr.find(c.Fix + file), std::string::npos) << r.Stderr;
  EXPECT_NE(r.Stderr.find("; no bulletin was written\n"), std::string::npos) << r.Stderr;
  EXPECT_EQ(Lines(r.Stderr), 1) << r.Stderr;
  EXPECT_EQ(ReadFile(victim.Path), "root's own key\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "QMDATA.DAT"));
}

INSTANTIATE_TEST_SUITE_P(Cases, UntrustedSettings, testing::ValuesIn(SettingsCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// What the rules leave alone: run as root, root's settings behind root's
// link; run as any other account, root's settings that only its group may
// write as well as its own.
TEST(TrustedSettings, AreObeyed) {
  std::string why = SkipUnlessRoot();
  if (!why.empty()) GTEST_SKIP() << why;
  {
    RunDir dir;
    PreparedWithPat(dir);
    MakeDirs(dir / "settings");
    std::filesystem::rename(dir / "GREET.CFG", dir / "settings/GREET.CFG");
    ASSERT_EQ(symlink("settings/GREET.CFG", (dir / "GREET.CFG").c_str()), 0);
    RunResult r = RunGreet(dir.Path);
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(dir.List(), PatList);
  }
  {
    RunDir dir;
    PreparedWithPat(dir);
    ASSERT_EQ(chmod(dir.Path.c_str(), 0777), 0);
    ASSERT_EQ(chmod((dir / "GREET.CFG").c_str(), 0664), 0);
    ASSERT_EQ(chown((dir / "COLORS.CFG").c_str(), NobodyId, NobodyId), 0);
    RunResult r = RunInDir(dir.Path, {GREET_BINARY}, true);
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(dir.List(), PatList);
  }
}

// --- A run directory of another account's -------------------------------

// Run as root in a run directory that nobody owns, greet becomes nobody
// (groups, group, then user) before it opens GREET.CFG, writes files that
// are nobody's, and says nothing about it when all goes well.
TEST(RunDirectoryOwner, IsBecomeBeforeAnyFileOfTheRunIsOpened) {
  std::string why = SkipUnlessRoot();
  if (!why.empty()) GTEST_SKIP() << why;
  RunDir dir;
  PreparedWithPat(dir);
  WriteFile(dir / "NEWUSERS.BBS", "yesterday's bulletin");
  ASSERT_NO_FATAL_FAILURE(OwnAll(dir.Path, NobodyId, NobodyId));
  Traced t = TraceGreet(dir.Path);
  ASSERT_EQ(t.Result.ExitCode, 0) << t.Result.Stderr;
  EXPECT_EQ(t.Result.Stderr, "");
  int groups = t.First("setgroups("), group = t.First("setresgid(65534, 65534, 65534)"),
      user = t.First("setresuid(65534, 65534, 65534)"), config = t.First("\"GREET.CFG\"");
  ASSERT_GE(groups, 0);
  EXPECT_LT(groups, group);
  EXPECT_LT(group, user);
  ASSERT_GE(config, 0);
  EXPECT_LT(user, config);
  EXPECT_EQ(dir.List(), PatList);
  EXPECT_EQ(dir.Display(), DefaultDisplayFileFor(PatList));
  for (const char* name : {"QMDATA.DAT", "NEWUSERS.BBS"}) {
    struct stat st = StatusOf(dir / name);
    EXPECT_EQ(st.st_uid, NobodyId) << name;
    EXPECT_EQ(st.st_gid, NobodyId) << name;
  }
}

// Become for good: a display file that only root may write stays
// untouched, and the failure's line says as whom greet ran.
TEST(RunDirectoryOwner, HasNoWayBackToRoot) {
  std::string why = SkipUnlessRoot();
  if (!why.empty()) GTEST_SKIP() << why;
  Victim victim;
  ASSERT_EQ(chmod(victim.Dir.Path.c_str(), 0755), 0);
  RunDir dir;
  dir.DisplayName = victim.Path;
  PreparedWithPat(dir);
  ASSERT_NO_FATAL_FAILURE(OwnAll(dir.Path, NobodyId, NobodyId));
  RunResult r = RunGreet(dir.Path);
  EXPECT_EQ(r.ExitCode, 5) << r.Stdout;
  EXPECT_EQ(ReadFile(victim.Path), "root's own key\n");
  EXPECT_EQ(StatusOf(victim.Path).st_mode & 07777, 0600u);
  EXPECT_EQ(r.Stderr.rfind("greet: " + victim.Path + ": Permission denied (run-time error 005)", 0),
            0u)
      << r.Stderr;
  EXPECT_NE(r.Stderr.find(" (run as nobody, the run directory's owner)\n"), std::string::npos)
      << r.Stderr;
  EXPECT_EQ(Lines(r.Stderr), 1) << r.Stderr;
}

// An owner with no passwd entry: no supplementary groups, and the
// directory's group.
TEST(RunDirectoryOwner, WithoutAnAccountTakesTheDirectorysGroup) {
  std::string why = SkipUnlessRoot();
  if (!why.empty()) GTEST_SKIP() << why;
  RunDir dir;
  PreparedWithPat(dir);
  ASSERT_NO_FATAL_FAILURE(OwnAll(dir.Path, Unknown, UnknownGroup));
  Traced t = TraceGreet(dir.Path);
  ASSERT_EQ(t.Result.ExitCode, 0) << t.Result.Stderr;
  EXPECT_GE(t.First("setgroups(0, NULL)"), 0);
  EXPECT_GE(t.First("setresgid(54322, 54322, 54322)"), 0);
  struct stat st = StatusOf(dir / "QMDATA.DAT");
  EXPECT_EQ(st.st_uid, Unknown);
  EXPECT_EQ(st.st_gid, UnknownGroup);
}

// A run directory of root's that group or others may write is refused with
// 5 before GREET.CFG is opened, with one line and no screen.
TEST(RunDirectoryOwner, RootsOwnThatOthersMayWriteIsRefusedFirst) {
  std::string why = SkipUnlessRoot();
  if (!why.empty()) GTEST_SKIP() << why;
  struct Case {
    gid_t Group;
    mode_t Mode;
    const char* Told;
  } cases[] = {{NobodyId, 0775, "(owner root, mode 0775)"},
               {0, 0777, "(owner root, mode 0777)"},
               {0, 01777, "(owner root, mode 1777)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Told);
    RunDir dir;
    PreparedWithPat(dir);
    ASSERT_EQ(chown(dir.Path.c_str(), 0, c.Group), 0);
    ASSERT_EQ(chmod(dir.Path.c_str(), c.Mode), 0);
    std::vector<std::string> names = DirectoryNames(dir.Path);
    Traced t = TraceGreet(dir.Path);
    EXPECT_EQ(t.Result.ExitCode, 5);
    EXPECT_EQ(t.First("GREET.CFG"), -1);
    EXPECT_EQ(t.Result.Stdout, "");
    EXPECT_EQ(t.Result.Stderr,
              "greet: " + dir.Path + ": another account can write this run directory " + c.Told +
                  "; run as root, greet starts only in a run directory that no other account "
                  "can write, or in one that another account owns, which it then runs as: "
                  "chmod go-w " + dir.Path +
                  ", or give the directory to the BBS's account (chown); nothing was read or "
                  "written\n");
    EXPECT_EQ(DirectoryNames(dir.Path), names);
  }
}

// --- A second hard link where another account can write -----------------

// Run as root, the database's DATA directory is nobody's, and its
// ALLUSERS.DAT a hard link to a root-only file (as nobody could have made
// it where the kernel lets anyone link any file): refused with 5, and
// nothing of the file reaches the bulletin. A link to nobody's own file,
// or to one that anybody may read, is read as before.
TEST(SecondHardLink, ToAnotherFileInAnotherAccountsDirectoryIsNotRead) {
  std::string why = SkipUnlessRoot();
  if (!why.empty()) GTEST_SKIP() << why;
  struct Case {
    const char* Name;
    uid_t Owner;
    mode_t Mode;
    bool Refused;
  } cases[] = {{"root's alone", 0, 0600, true},
               {"the directory owner's own", NobodyId, 0600, false},
               {"readable by all", 0, 0644, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir elsewhere;
    std::string secret = elsewhere / "secret.dat";
    MakeUsers(secret, {"-", "Secret Sam|Hidden|ZZ|||0"});
    ASSERT_EQ(chown(secret.c_str(), c.Owner, c.Owner), 0);
    ASSERT_EQ(chmod(secret.c_str(), c.Mode), 0);
    RunDir dir;
    PreparedWithPat(dir);
    WriteFile(dir / "NEWUSERS.BBS", "yesterday's bulletin");
    std::filesystem::remove(dir.UsersPath());
    ASSERT_EQ(link(secret.c_str(), dir.UsersPath().c_str()), 0);
    ASSERT_NO_FATAL_FAILURE(OwnAll(dir / "BBS", NobodyId, NobodyId));
    // The link's owner is the file's: put back what the test means.
    ASSERT_EQ(chown(secret.c_str(), c.Owner, c.Owner), 0);
    RunResult r = RunGreet(dir.Path);
    if (c.Refused) {
      EXPECT_EQ(r.ExitCode, 5) << r.Stdout;
      EXPECT_EQ(dir.Display(), "yesterday's bulletin");
      EXPECT_EQ(dir.List().find("Secret"), std::string::npos);
      EXPECT_EQ(r.Stderr.rfind("greet: " + dir.UsersPath() + ": has a second hard link, in a "
                               "directory that nobody or another account can write",
                               0),
                0u)
          << r.Stderr;
      EXPECT_NE(r.Stderr.find("(owner root, mode 0600) (run-time error 005)"), std::string::npos)
          << r.Stderr;
      EXPECT_EQ(Lines(r.Stderr), 1) << r.Stderr;
    } else {
      EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
      EXPECT_NE(dir.Display().find("Secret Sam"), std::string::npos);
    }
  }
}

}  // namespace
