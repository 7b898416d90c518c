// The display file is replaced whole, through the real binary: a good run
// puts a complete new file in the old one's place with its permission bits,
// owner and group; where that cannot serve, the file is written in place.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "greet_run.h"
#include "tests/support/unprivileged.h"

namespace {

RunDir& Prepared(RunDir& dir) {
  dir.WriteConfig();
  dir.WriteColours();
  dir.WriteUsers({"-", "Pat|Lakeview|Ny|||0"});
  return dir;
}

const std::string Expected = DefaultDisplayFileFor(
    "  Pat                   From LAKEVIEW, NY          First Called on 03/10/24    \r\n"
    "\r\n"
    "               There Have Been 1 New Callers In The Last 7 Days\r\n");

constexpr uid_t Nobody = NobodyId;
constexpr gid_t NoGroup = NobodyId;

struct stat Stat(const std::string& path) {
  struct stat st {};
  lstat(path.c_str(), &st);
  return st;
}

TEST(DisplayReplace, TheNewFileKeepsTheOldOnesModeOwnerAndGroup) {
  RunDir dir;
  Prepared(dir);
  WriteFile(dir / "NEWUSERS.BBS", "yesterday's bulletin, longer than nothing at all");
  ASSERT_EQ(chmod((dir / "NEWUSERS.BBS").c_str(), 0640), 0);
  bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown((dir / "NEWUSERS.BBS").c_str(), Nobody, NoGroup), 0);
  }
  ino_t before = Stat(dir / "NEWUSERS.BBS").st_ino;
  ASSERT_EQ(RunGreet(dir.Path).ExitCode, 0);
  EXPECT_EQ(dir.Display(), Expected);
  struct stat st = Stat(dir / "NEWUSERS.BBS");
  EXPECT_NE(st.st_ino, before);  // a new file took the old one's place
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(st.st_uid, Nobody);
    EXPECT_EQ(st.st_gid, NoGroup);
  }
  EXPECT_EQ(Leftovers(dir.Path), "");
}

TEST(DisplayReplace, ANewFileGetsTheUsualMode) {
  RunDir dir;
  Prepared(dir);
  RunResult r = RunInDir(dir.Path, {"sh", "-c", "umask 027 && exec \"$0\"", GREET_BINARY});
  ASSERT_EQ(r.ExitCode, 0);
  EXPECT_EQ(dir.Display(), Expected);
  EXPECT_EQ(Stat(dir / "NEWUSERS.BBS").st_mode & 07777, 0640u);
  EXPECT_EQ(Leftovers(dir.Path), "");
}

// A display name that is a symbolic link: the link's target is replaced and
// the link stays as the sysop made it.
TEST(DisplayReplace, ALinksTargetIsReplacedNotTheLink) {
  RunDir dir;
  Prepared(dir);
  MakeDirs(dir / "www");
  WriteFile(dir / "www/bulletin.bbs", "yesterday's bulletin");
  ASSERT_EQ(symlink("www/bulletin.bbs", (dir / "NEWUSERS.BBS").c_str()), 0);
  ASSERT_EQ(RunGreet(dir.Path).ExitCode, 0);
  EXPECT_TRUE(S_ISLNK(Stat(dir / "NEWUSERS.BBS").st_mode));
  EXPECT_EQ(ReadFile(dir / "www/bulletin.bbs"), Expected);
  EXPECT_EQ(Leftovers(dir / "www"), "");
}

// Where a replacement cannot serve, the file is written in place, as a
// create writes it: a file with a second hard link (both names see the new
// bulletin), a directory that lets this account make no new file, and an
// old file whose group this account may not give away.
TEST(DisplayReplace, WrittenInPlaceWhereAReplacementCannotServe) {
  {
    SCOPED_TRACE("hard link");
    RunDir dir;
    Prepared(dir);
    WriteFile(dir / "NEWUSERS.BBS", "yesterday's bulletin");
    ASSERT_EQ(link((dir / "NEWUSERS.BBS").c_str(), (dir / "SECOND.BBS").c_str()), 0);
    ino_t before = Stat(dir / "NEWUSERS.BBS").st_ino;
    ASSERT_EQ(RunGreet(dir.Path).ExitCode, 0);
    EXPECT_EQ(Stat(dir / "NEWUSERS.BBS").st_ino, before);
    EXPECT_EQ(ReadFile(dir / "SECOND.BBS"), Expected);
  }
  std::string why = WhyNoUnprivilegedChild();
  if (!why.empty()) GTEST_SKIP() << why;
  struct Case {
    const char* Name;
    mode_t DirectoryMode;  // of OUT, owned by root
    gid_t FileGroup;       // of OUT/NEWUSERS.BBS, owned by nobody
  } cases[] = {{"directory takes no new file", 0755, NoGroup},
               {"group cannot be kept", 0777, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    RunDir dir;
    dir.DisplayName = "OUT/NEWUSERS.BBS";
    Prepared(dir);
    ASSERT_EQ(chmod(dir.Path.c_str(), 0777), 0);  // for QMDATA.DAT
    MakeDirs(dir / "OUT");
    ASSERT_EQ(chmod((dir / "OUT").c_str(), c.DirectoryMode), 0);
    WriteFile(dir / "OUT/NEWUSERS.BBS", "yesterday's bulletin");
    ASSERT_EQ(chown((dir / "OUT/NEWUSERS.BBS").c_str(), Nobody, c.FileGroup), 0);
    ASSERT_EQ(chmod((dir / "OUT/NEWUSERS.BBS").c_str(), 0664), 0);
    ino_t before = Stat(dir / "OUT/NEWUSERS.BBS").st_ino;
    RunResult r = RunInDir(dir.Path, {GREET_BINARY}, true);
    ASSERT_EQ(r.ExitCode, 0) << r.Stdout;
    EXPECT_EQ(ReadFile(dir / "OUT/NEWUSERS.BBS"), Expected);
    EXPECT_EQ(Stat(dir / "OUT/NEWUSERS.BBS").st_ino, before);
    EXPECT_EQ(Stat(dir / "OUT/NEWUSERS.BBS").st_gid, c.FileGroup);
    EXPECT_EQ(Leftovers(dir / "OUT"), "");
  }
}

// A display file that this account may not write still fails as a create
// would (5), before anything else, and keeps its bytes.
TEST(DisplayReplace, AFileThatMayNotBeWrittenFailsAsBefore) {
  std::string why = WhyNoUnprivilegedChild();
  if (!why.empty()) GTEST_SKIP() << why;
  RunDir dir;
  Prepared(dir);
  ASSERT_EQ(chmod(dir.Path.c_str(), 0777), 0);
  WriteFile(dir / "NEWUSERS.BBS", "yesterday's bulletin");
  ASSERT_EQ(chmod((dir / "NEWUSERS.BBS").c_str(), 0444), 0);
  RunResult r = RunInDir(dir.Path, {GREET_BINARY}, true);
  EXPECT_EQ(r.ExitCode, 5) << r.Stdout;
  EXPECT_EQ(dir.Display(), "yesterday's bulletin");
  EXPECT_EQ(Leftovers(dir.Path), "");
}

}  // namespace
