// The display file is replaced whole, through the real binary: a good run
// puts a complete new file in the old one's place with its permission bits,
// owner and group, synced before the rename; where that cannot serve, the
// file is written in place. A link swapped in after the open, a temporary
// file that cannot be made and a run directory beyond PATH_MAX leave every
// other file, and yesterday's bulletin, as they were.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "greet_run.h"
#include "tests/support/child_env.h"
#include "tests/support/replacement_trace.h"
#include "tests/support/shell_quote.h"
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
// bulletin), a directory that lets this account make no new file (root's,
// or its own), and an old file whose group this account may not give away.
// Yesterday's bulletin is longer than today's: nothing of its tail is left.
const std::string LongerThanToday = "yesterday's bulletin" + std::string(Expected.size(), '.');

TEST(DisplayReplace, WrittenInPlaceWhereAReplacementCannotServe) {
  {
    SCOPED_TRACE("hard link");
    RunDir dir;
    Prepared(dir);
    WriteFile(dir / "NEWUSERS.BBS", LongerThanToday);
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
    uid_t DirectoryOwner;  // of OUT
    mode_t DirectoryMode;
    gid_t FileGroup;       // of OUT/NEWUSERS.BBS, owned by nobody
  } cases[] = {{"root's directory takes no new file", 0, 0755, NoGroup},
               {"its own directory takes no new file", Nobody, 0555, NoGroup},
               {"group cannot be kept", 0, 0777, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    RunDir dir;
    dir.DisplayName = "OUT/NEWUSERS.BBS";
    Prepared(dir);
    ASSERT_EQ(chmod(dir.Path.c_str(), 0777), 0);  // for QMDATA.DAT
    MakeDirs(dir / "OUT");
    WriteFile(dir / "OUT/NEWUSERS.BBS", LongerThanToday);
    ASSERT_EQ(chown((dir / "OUT").c_str(), c.DirectoryOwner, c.DirectoryOwner), 0);
    ASSERT_EQ(chmod((dir / "OUT").c_str(), c.DirectoryMode), 0);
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

// A second hard link to the display file where another account can write
// its directory (a write bit for others here, greet run as nobody) is
// refused (5) with a line that says why: that account could have linked a
// file of greet's account there that it may not write itself, which a
// write in place would change. The file keeps its bytes.
TEST(DisplayReplace, ASecondHardLinkWhereAnotherAccountWritesIsRefused) {
  std::string why = WhyNoUnprivilegedChild();
  if (!why.empty()) GTEST_SKIP() << why;
  if (geteuid() != 0) GTEST_SKIP() << "only root can give files away";
  RunDir dir;
  dir.DisplayName = "OUT/NEWUSERS.BBS";
  Prepared(dir);
  ASSERT_EQ(chmod(dir.Path.c_str(), 0755), 0);
  ASSERT_EQ(chown(dir.Path.c_str(), Nobody, NoGroup), 0);  // nobody's run directory
  MakeDirs(dir / "OUT");
  ASSERT_EQ(chmod((dir / "OUT").c_str(), 01777), 0);  // root's, as /tmp is
  WriteFile(dir / "PRIVATE", "nobody's own notes");
  ASSERT_EQ(chown((dir / "PRIVATE").c_str(), Nobody, NoGroup), 0);
  ASSERT_EQ(chmod((dir / "PRIVATE").c_str(), 0600), 0);
  ASSERT_EQ(link((dir / "PRIVATE").c_str(), (dir / "OUT/NEWUSERS.BBS").c_str()), 0);
  RunResult r = RunInDir(dir.Path, {GREET_BINARY}, true);
  EXPECT_EQ(r.ExitCode, 5) << r.Stdout;
  EXPECT_NE(r.Stderr.find("greet: " + (dir / "OUT/NEWUSERS.BBS") +
                          ": it has 2 hard links and another account can write OUT (owner "
                          "root, mode 1777): a link made there may lead to any file, so it is "
                          "not written in place"),
            std::string::npos)
      << r.Stderr;
  EXPECT_EQ(ReadFile(dir / "PRIVATE"), "nobody's own notes");
  EXPECT_EQ(Leftovers(dir / "OUT"), "");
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

// greet with the file-race shim preloaded (under faketime, as RunInDir
// runs it) and its settings ("NAME=value" each), then `rest` of a shell
// command line after greet (redirections).
RunResult RunRaced(const RunDir& dir, const std::vector<std::string>& settings,
                   const std::string& rest = "") {
  std::string words;
  for (const std::string& setting : settings) words += ShellQuote(setting) + " ";
  return RunInDir(dir.Path, {"sh", "-c",
                             "LD_PRELOAD=\"$LD_PRELOAD:$1\" exec env " + words + "\"$0\"" + rest,
                             GREET_BINARY, FILE_RACE_LIBRARY});
}

// A symbolic link swapped into the display file's place right after greet
// opened it, as an account that may write the directory would: the new
// bulletin takes the name (the link goes), and the file the link leads to,
// a root-only file or the user database, keeps its bytes, mode and owner.
TEST(DisplayReplace, ALinkSwappedInAfterTheOpenIsNeverFollowed) {
  struct Case {
    const char* Name;
    std::string (*Victim)(const RunDir& dir);
  } cases[] = {
      {"a root-only file elsewhere", [](const RunDir& d) { return d / "elsewhere/secret"; }},
      {"the user database", [](const RunDir& d) { return d.UsersPath(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    RunDir dir;
    Prepared(dir);
    MakeDirs(dir / "elsewhere");
    WriteFile(dir / "elsewhere/secret", "only root may read this");
    ASSERT_EQ(chmod((dir / "elsewhere/secret").c_str(), 0600), 0);
    WriteFile(dir / "NEWUSERS.BBS", "yesterday's bulletin");
    std::string victim = c.Victim(dir);
    std::string before = ReadFile(victim);
    struct stat was = Stat(victim);
    ASSERT_EQ(symlink(victim.c_str(), (dir / "planted").c_str()), 0);
    RunResult r = RunRaced(dir, {"GREET_SHIM_MOVE_AFTER_OPEN=NEWUSERS.BBS",
                                 "GREET_SHIM_MOVE_FROM=" + (dir / "planted"),
                                 "GREET_SHIM_MOVE_TO=" + (dir / "NEWUSERS.BBS")});
    EXPECT_EQ(r.ExitCode, 0) << r.Stdout << r.Stderr;
    EXPECT_FALSE(FileExists(dir / "planted"));  // the swap happened
    EXPECT_EQ(ReadFile(victim), before);
    struct stat is = Stat(victim);
    EXPECT_EQ(is.st_ino, was.st_ino);
    EXPECT_EQ(is.st_mode, was.st_mode);
    EXPECT_EQ(is.st_uid, was.st_uid);
    EXPECT_TRUE(S_ISREG(Stat(dir / "NEWUSERS.BBS").st_mode));
    EXPECT_EQ(dir.Display(), Expected);
    EXPECT_EQ(Leftovers(dir.Path), "");
  }
}

// A second name of the user database swapped in after the open: the file
// that the rename would put out of the way is one of the run's inputs,
// compared on its own descriptor just before the rename, and refused (5).
TEST(DisplayReplace, AnInputSwappedInAfterTheOpenIsRefusedAtTheRename) {
  RunDir dir;
  Prepared(dir);
  WriteFile(dir / "NEWUSERS.BBS", "yesterday's bulletin");
  std::string users = ReadFile(dir.UsersPath());
  ASSERT_EQ(link(dir.UsersPath().c_str(), (dir / "planted").c_str()), 0);
  RunResult r = RunRaced(dir, {"GREET_SHIM_MOVE_AFTER_OPEN=NEWUSERS.BBS",
                                 "GREET_SHIM_MOVE_FROM=" + (dir / "planted"),
                               "GREET_SHIM_MOVE_TO=" + (dir / "NEWUSERS.BBS")});
  EXPECT_EQ(r.ExitCode, 5) << r.Stdout;
  EXPECT_NE(r.Stdout.find("Runtime error 005 at "), std::string::npos) << r.Stdout;
  EXPECT_EQ(ReadFile(dir.UsersPath()), users);
  EXPECT_EQ(Stat(dir / "NEWUSERS.BBS").st_ino, Stat(dir.UsersPath()).st_ino);
  EXPECT_EQ(Leftovers(dir.Path), "");
}

// Where no temporary file can be made for a reason other than the
// directory's permissions (no inode or no space left, no handle), greet
// ends with that failure's code and yesterday's bulletin stays whole:
// writing in place would leave a cut one when the disk is full.
TEST(DisplayReplace, NoTemporaryFileIsThatFailureAndTheOldFileStays) {
  struct Case {
    const char* Name;
    int Errno;
    int Code;
  } cases[] = {{"no space or inode", ENOSPC, 101}, {"over quota", EDQUOT, 101},
               {"no handle", EMFILE, 4}, {"no handle in the system", ENFILE, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    RunDir dir;
    Prepared(dir);
    WriteFile(dir / "NEWUSERS.BBS", "yesterday's bulletin");
    ino_t before = Stat(dir / "NEWUSERS.BBS").st_ino;
    RunResult r = RunRaced(dir, {"GREET_SHIM_CREATE_ERRNO=" + std::to_string(c.Errno)});
    EXPECT_EQ(r.ExitCode, c.Code) << r.Stdout;
    EXPECT_NE(r.Stdout.find("Runtime error "), std::string::npos) << r.Stdout;
    EXPECT_EQ(dir.Display(), "yesterday's bulletin");
    EXPECT_EQ(Stat(dir / "NEWUSERS.BBS").st_ino, before);
    EXPECT_EQ(Leftovers(dir.Path), "");
  }
}

// A chain of directories whose path is longer than PATH_MAX, made and
// removed through descriptors (no name of it can be given whole).
struct DeepDir {
  TempDir Base;
  static constexpr int Levels = 24;
  const std::string Segment = std::string(200, 'd');
  int Deepest = -1;
  DeepDir() {
    int fd = open(Base.Path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < Levels && fd >= 0; ++i) {
      mkdirat(fd, Segment.c_str(), 0700);
      int next = openat(fd, Segment.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      close(fd);
      fd = next;
    }
    Deepest = fd;
  }
  ~DeepDir() {
    // Everything at the bottom goes back up to Base, where TempDir removes it.
    if (Deepest >= 0) renameat(Deepest, "run", AT_FDCWD, (Base / "run").c_str());
    if (Deepest >= 0) close(Deepest);
    for (int i = Levels; i > 0; --i) {
      int fd = open(Base.Path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      for (int j = 0; j < i - 1 && fd >= 0; ++j) {
        int next = openat(fd, Segment.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        close(fd);
        fd = next;
      }
      if (fd >= 0) unlinkat(fd, Segment.c_str(), AT_REMOVEDIR);
      if (fd >= 0) close(fd);
    }
  }
  // "cd SEGMENT && ..." down to the bottom, for bash in Base (dash's cd
  // gives up on a path this long).
  std::string Descend() const {
    std::string cd;
    for (int i = 0; i < Levels; ++i) cd += "cd " + Segment + " && ";
    return cd;
  }
};

// A run directory beyond PATH_MAX: the display file is still replaced whole,
// so that a disk that fills during the write (a file-size limit here) ends
// with 101 and leaves yesterday's bulletin as it was, not a cut one.
TEST(DisplayReplace, ARunDirectoryBeyondPathMaxIsStillReplacedWhole) {
  DeepDir deep;
  ASSERT_GE(deep.Deepest, 0);
  RunDir dir;
  // A list that fits under the limit (2 KiB, in bash's blocks) and a
  // display file that does not.
  PreparedWithTwentyCallers(dir);
  ASSERT_EQ(renameat(AT_FDCWD, dir.Path.c_str(), deep.Deepest, "run"), 0);
  MakeDirs(dir.Path);  // for RunDir to remove
  // The limit binds greet alone; its exit code comes back through rc.
  RunResult r = RunInDir(deep.Base.Path,
                         {"bash", "-c",
                          deep.Descend() + "cd run && (ulimit -f 2 && \"$0\"; echo $? >&3) 3>\"$1\" | cat",
                          GREET_BINARY, deep.Base / "rc"});
  EXPECT_EQ(ReadFile(deep.Base / "rc"), "101\n") << r.Stdout << r.Stderr;
  int run = openat(deep.Deepest, "run", O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(run, 0);
  int display = openat(run, "NEWUSERS.BBS", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(display, 0);
  char bytes[64] = {};
  ssize_t got = read(display, bytes, sizeof bytes);
  close(display);
  EXPECT_EQ(std::string(bytes, got > 0 ? std::size_t(got) : 0), "yesterday's bulletin");
  int listing = openat(run, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  close(run);
  ASSERT_GE(listing, 0);
  char path[64];
  snprintf(path, sizeof path, "/proc/self/fd/%d", listing);
  for (const std::string& name : DirectoryNames(path)) EXPECT_NE(name.rfind(".greet-", 0), 0u) << name;
  close(listing);
}

// A display file that is a mount point (a file bind-mounted there) cannot
// be renamed over (EBUSY): the new bulletin is copied into it instead, once
// complete. In a mount namespace of its own, where the system allows one.
TEST(DisplayReplace, AMountPointGetsTheNewContentsCopiedIn) {
  if (geteuid() != 0 || ProgramPath("unshare").empty()) GTEST_SKIP() << "needs root and unshare";
  RunDir dir;
  Prepared(dir);
  WriteFile(dir / "NEWUSERS.BBS", "the file under the mount");
  WriteFile(dir / "mounted.bbs", "yesterday's bulletin, mounted");
  RunResult r = RunInDir(dir.Path, {"unshare", "-m", "sh", "-c",
                                    "mount --bind \"$1\" NEWUSERS.BBS || exit 99; exec \"$0\"",
                                    GREET_BINARY, dir / "mounted.bbs"});
  if (r.ExitCode == 99 || r.Stderr.find("unshare: ") != std::string::npos)
    GTEST_SKIP() << "no mount namespace here: " << r.Stderr;
  EXPECT_EQ(r.ExitCode, 0) << r.Stdout << r.Stderr;
  EXPECT_EQ(ReadFile(dir / "mounted.bbs"), Expected);
  EXPECT_EQ(dir.Display(), "the file under the mount");
  EXPECT_EQ(Leftovers(dir.Path), "");
}

// The sanitizer's leak check cannot run under ptrace: off for the traced run.
std::string NoLeakCheck() { return "ASAN_OPTIONS=" + ChildAsanOptions() + ":detect_leaks=0"; }

// The new file is on the disk before the rename puts it in place, so that
// a power loss leaves the old bulletin or the whole new one, and the rename
// itself after it: strace shows the temporary file made for the account
// alone (0600, until it takes the old file's mode), its fsync before the
// renameat onto the display file, then the directory opened and synced.
TEST(DisplayReplace, TheNewFileIsSyncedBeforeItsRename) {
  if (ProgramPath("strace").empty()) GTEST_SKIP() << "strace is not installed";
  RunDir dir;
  Prepared(dir);
  WriteFile(dir / "NEWUSERS.BBS", "yesterday's bulletin");
  std::string trace = dir / "trace";
  RunResult r = RunInDir(dir.Path, {"strace", "-f", "-qq", "-o", trace, "-E", NoLeakCheck(), "-e",
                                    "trace=openat,fsync,fdatasync,rename,renameat,renameat2",
                                    GREET_BINARY});
  if (r.ExitCode != 0 && r.Stderr.find("ptrace") != std::string::npos)
    GTEST_SKIP() << "strace cannot trace here: " << r.Stderr;
  ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
  EXPECT_EQ(dir.Display(), Expected);
  ReplacementTrace steps = ReadReplacementTrace(trace, "NEWUSERS.BBS");
  EXPECT_EQ(steps.TemporaryMode, "0600") << ReadFile(trace);
  EXPECT_TRUE(steps.SyncedBeforeRename && steps.Renamed) << ReadFile(trace);
  EXPECT_TRUE(steps.DirectorySynced) << ReadFile(trace);
}

}  // namespace
