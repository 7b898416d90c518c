// What greet refuses, through the real binary: a QMDATA.DAT planted as a
// link, with a second name or over another file, display names of its own
// settings, inputs that are not files, a run directory another run holds,
// a display file sent to a
// standard output it was started without, writes beyond a file-size
// limit, a display file that is no file or is reached through another
// account's link, and (run as root) a display directory that another
// account may write; and what it does instead of refusing a QMDATA.DAT
// that another account could hold. The user database is never written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "greet_run.h"
#include "tests/support/child_env.h"

namespace {

bool IsLink(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Every file of the run directory that a run must leave as it found it.
struct Snapshot {
  std::string Users, Config, Colours, Victim;
};

Snapshot Take(const RunDir& dir) {
  return {ReadFile(dir.UsersPath()), ReadFile(dir / "GREET.CFG"), ReadFile(dir / "COLORS.CFG"),
          ReadFile(dir / "victim.txt")};
}

void ExpectUnchanged(const RunDir& dir, const Snapshot& before) {
  Snapshot after = Take(dir);
  EXPECT_EQ(after.Users, before.Users);
  EXPECT_EQ(after.Config, before.Config);
  EXPECT_EQ(after.Colours, before.Colours);
  EXPECT_EQ(after.Victim, before.Victim);
}

struct PlantedCase {
  const char* Name;
  // Puts something in QMDATA.DAT's place, in the run directory.
  void (*Plant)(const RunDir& dir);
};

void PrintTo(const PlantedCase& c, std::ostream* os) { *os << c.Name; }

const PlantedCase PlantedCases[] = {
    {"SymlinkToTheDatabase",
     [](const RunDir& d) { ASSERT_EQ(symlink(d.UsersPath().c_str(), (d / "QMDATA.DAT").c_str()), 0); }},
    {"HardLinkToTheDatabase",
     [](const RunDir& d) { ASSERT_EQ(link(d.UsersPath().c_str(), (d / "QMDATA.DAT").c_str()), 0); }},
    {"LowerCaseSymlinkToTheDatabase",
     [](const RunDir& d) { ASSERT_EQ(symlink(d.UsersPath().c_str(), (d / "qmdata.dat").c_str()), 0); }},
    {"SymlinkToAnyOtherFile",
     [](const RunDir& d) { ASSERT_EQ(symlink("victim.txt", (d / "QMDATA.DAT").c_str()), 0); }},
    {"DanglingSymlink",
     [](const RunDir& d) { ASSERT_EQ(symlink("nowhere.txt", (d / "QMDATA.DAT").c_str()), 0); }},
    {"SymlinkToColours",
     [](const RunDir& d) { ASSERT_EQ(symlink("COLORS.CFG", (d / "QMDATA.DAT").c_str()), 0); }},
    {"HardLinkToTheConfiguration",
     [](const RunDir& d) { ASSERT_EQ(link((d / "GREET.CFG").c_str(), (d / "QMDATA.DAT").c_str()), 0); }},
    {"HardLinkToTheDisplayFile",
     [](const RunDir& d) {
       WriteFile(d / "NEWUSERS.BBS", "yesterday's bulletin");
       ASSERT_EQ(link((d / "NEWUSERS.BBS").c_str(), (d / "QMDATA.DAT").c_str()), 0);
     }},
    // A second name anywhere would have it written over and cut.
    {"HardLinkToAnyOtherFile",
     [](const RunDir& d) { ASSERT_EQ(link((d / "victim.txt").c_str(), (d / "QMDATA.DAT").c_str()), 0); }},
    {"Fifo", [](const RunDir& d) { ASSERT_EQ(mkfifo((d / "QMDATA.DAT").c_str(), 0644), 0); }},
    {"Directory", [](const RunDir& d) { MakeDirs(d / "QMDATA.DAT"); }},
};

class PlantedList : public testing::TestWithParam<PlantedCase> {};

// Whatever stands in QMDATA.DAT's place is refused (5) before a byte of it
// is changed; the file it leads to keeps its bytes and the link stays a link.
TEST_P(PlantedList, IsRefusedAndNothingIsWritten) {
  RunDir dir;
  PreparedWithPat(dir);
  WriteFile(dir / "victim.txt", "the sysop's own notes");
  GetParam().Plant(dir);
  const bool wasLink = IsLink(dir / "QMDATA.DAT") || IsLink(dir / "qmdata.dat");
  std::string display = ReadFileOrEmpty(dir / "NEWUSERS.BBS");
  Snapshot before = Take(dir);
  RunResult r = RunInDir(dir.Path, {"timeout", "-s", "KILL", "20", GREET_BINARY});
  EXPECT_EQ(r.ExitCode, 5) << r.Stdout;
  EXPECT_NE(r.Stdout.find("Runtime error 005 at "), std::string::npos) << r.Stdout;
  ExpectUnchanged(dir, before);
  EXPECT_EQ(ReadFileOrEmpty(dir / "NEWUSERS.BBS"), display);
  if (wasLink) {
    EXPECT_TRUE(IsLink(dir / "QMDATA.DAT") || IsLink(dir / "qmdata.dat"));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PlantedList, testing::ValuesIn(PlantedCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A display file named after the run's own settings would overwrite them and
// the next run would read its own output: refused as QMDATA.DAT is (5).
TEST(Refusals, DisplayNameOfTheSettingsIsRefused) {
  for (const char* name : {"GREET.CFG", "colors.cfg", "SETTINGS.LNK"}) {
    SCOPED_TRACE(name);
    RunDir dir;
    dir.DisplayName = name;
    PreparedWithPat(dir);
    ASSERT_EQ(symlink("GREET.CFG", (dir / "SETTINGS.LNK").c_str()), 0);
    Snapshot before = Take(dir);
    RunResult r = RunGreet(dir.Path);
    EXPECT_EQ(r.ExitCode, 5) << r.Stdout;
    ExpectUnchanged(dir, before);
    EXPECT_EQ(dir.List(), PatList);  // the scan ran; the display step refused
  }
}

// What may stand in an input's place that is no regular file; a directory
// comes last.
struct NoFile {
  const char* Name;
  void (*Make)(const std::string& path);
};

// Another account's symbolic link to a good file of the right contents is
// refused too: it could as well lead to a file only root may read. Only root
// can give a link to another account, so the case is there when the tests
// run as root, as they do in CI.
void PlantForeignLink(const std::string& p) {
  std::string real = p + ".real";
  if (FileExists(p)) {
    ASSERT_EQ(rename(p.c_str(), real.c_str()), 0);
  } else {
    WriteFile(real, "");
  }
  ASSERT_EQ(symlink(real.c_str(), p.c_str()), 0);
  ASSERT_EQ(lchown(p.c_str(), NobodyId, NobodyId), 0);
}

std::vector<NoFile> NoFileKinds() {
  std::vector<NoFile> kinds = {
      {"fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
      {"device", [](const std::string& p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); }},
  };
  if (geteuid() == 0) kinds.push_back({"another account's link", PlantForeignLink});
  kinds.push_back({"directory", [](const std::string& p) { MakeDirs(p); }});
  return kinds;
}

const std::vector<NoFile> NoFiles = NoFileKinds();

// A user database that is no file (a FIFO, a device) fails with 5 as a
// directory does, at once, without waiting for a writer or reading for ever.
TEST(Refusals, DatabaseThatIsNoFileIsAccessDenied) {
  for (const NoFile& c : NoFiles) {
    SCOPED_TRACE(c.Name);
    RunDir dir;
    dir.WriteConfig();
    dir.WriteColours();
    MakeDirs(dir / "BBS/DATA");
    c.Make(dir.UsersPath());
    RunResult r = RunInDir(dir.Path, {"timeout", "-s", "KILL", "20", GREET_BINARY});
    EXPECT_EQ(r.ExitCode, 5) << r.Stdout;
    EXPECT_NE(r.Stdout.find("Runtime error 005 at "), std::string::npos) << r.Stdout;
    EXPECT_EQ(dir.List(), "");  // created before the database is opened, as for a missing one
    EXPECT_FALSE(FileExists(dir / "NEWUSERS.BBS"));
  }
}

// The BBS directory reached through a symbolic link: followed when root or
// greet's own account made it, whoever runs greet, refused (5, nothing
// read) when another account did, as the link could lead to any directory
// root may read; the line names that account. A link's own text is looked
// up by its exact names: the case-blind look-up is the DOS path's alone.
TEST(Refusals, BbsDirectoryThroughALinkIsFollowedOnlyWhenTrusted) {
  struct Case {
    const char* Name;
    uid_t LinkOwner;
    bool AsNobody;     // greet run as nobody, the link root's
    const char* Text;  // of the link BBS
    const char* Real;  // the BBS directory's name
    int ExitCode;
    const char* Told;  // in the line on standard error, when it fails
  } cases[] = {
      {"own link", 0, false, "real-bbs", "real-bbs", 0, ""},
      {"root's link, run as another account", 0, true, "real-bbs", "real-bbs", 0, ""},
      {"another account's link", NobodyId, false, "real-bbs", "real-bbs", 5,
       "BBS: a symbolic link owned by nobody, and only links of root's or greet's own "
       "account are followed (line 4 of GREET.CFG; run-time error 005)"},
      {"a link to other cases of the name", 0, false, "bbs.REAL", "BBS.real", 3,
       "BBS: a symbolic link to 'bbs.REAL', which does not exist (line 4 of GREET.CFG; "
       "run-time error 003)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Only root can give a link away or run greet as another account.
    if ((c.LinkOwner != 0 || c.AsNobody) && geteuid() != 0) continue;
    if (c.AsNobody && !WhyNoUnprivilegedChild().empty()) continue;
    RunDir dir;
    PreparedWithPat(dir);
    if (c.AsNobody) {
      ASSERT_EQ(chmod(dir.Path.c_str(), 0777), 0);  // for QMDATA.DAT and the bulletin
    }
    ASSERT_EQ(rename((dir / "BBS").c_str(), (dir / c.Real).c_str()), 0);
    ASSERT_EQ(symlink(c.Text, (dir / "BBS").c_str()), 0);
    ASSERT_EQ(lchown((dir / "BBS").c_str(), c.LinkOwner, c.LinkOwner), 0);
    RunResult r = RunInDir(dir.Path, {GREET_BINARY}, c.AsNobody);
    EXPECT_EQ(r.ExitCode, c.ExitCode) << r.Stdout << r.Stderr;
    if (c.ExitCode != 0) {
      EXPECT_EQ(dir.List(), "");
      EXPECT_FALSE(FileExists(dir / "NEWUSERS.BBS"));
      EXPECT_NE(r.Stderr.find(c.Told), std::string::npos) << r.Stderr;
    } else {
      EXPECT_EQ(dir.List(), PatList);
    }
  }
}

// GREET.CFG or COLORS.CFG that is no file fails its existence test exactly
// as a directory of that name does: the same report, the same exit code, and
// no wait on the file. The runs pause four seconds each, so they run at once.
TEST(Refusals, SettingsFileThatIsNoFileFailsItsExistenceTest) {
  const std::string files[] = {"GREET.CFG", "COLORS.CFG"};
  const std::size_t kinds = NoFiles.size();
  // Run i is files[i / kinds] made NoFiles[i % kinds].
  const std::size_t count = std::size(files) * kinds;
  std::vector<RunDir> dirs(count);
  std::vector<ChildProcess> runs(count);
  std::vector<Command> commands(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& file = files[i / kinds];
    RunDir& dir = dirs[i];
    dir.WriteUsers({"-", "Pat|Lakeview|Ny|||0"});
    if (file == "GREET.CFG") {
      dir.WriteColours();
    } else {
      dir.WriteConfig();
    }
    NoFiles[i % kinds].Make(dir / file);
    Command& c = commands[i];
    c.Args = {"timeout", "-s", "KILL", "20", "faketime", FakeNow, GREET_BINARY};
    c.Dir = dir.Path;
    c.Env = PinnedEnvironment();
    StartProcess(runs[i], c);
  }
  std::vector<RunResult> results;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    results.push_back(FinishProcess(runs[i]));
    if (FakeTimeRefused(results.back())) results.back() = RunUnderFakeTime(commands[i]);
  }
  for (std::size_t i = 0; i < count; i += kinds) {
    const std::string& file = files[i / kinds];
    SCOPED_TRACE(file);
    const RunResult& asDirectory = results[i + kinds - 1];
    EXPECT_NE(asDirectory.Stdout.find(file), std::string::npos) << asDirectory.Stdout;
    for (std::size_t k = i; k < i + kinds - 1; ++k) {
      SCOPED_TRACE(NoFiles[k % kinds].Name);
      EXPECT_EQ(results[k].ExitCode, asDirectory.ExitCode);
      EXPECT_EQ(results[k].Stdout, asDirectory.Stdout);
      EXPECT_FALSE(FileExists(dirs[k] / "QMDATA.DAT"));
    }
  }
}

// Another run of this directory holds QMDATA.DAT (cron and a run by hand at
// once): the second fails at once with 32, which a scheduler can tell from
// a refused set-up, and writes nothing, not even the truncation of the list
// the first is writing.
TEST(Refusals, ARunDirectoryInUseIsRefused) {
  RunDir dir;
  PreparedWithPat(dir);
  WriteFile(dir / "QMDATA.DAT", "the other run's list, half written");
  ASSERT_EQ(chmod((dir / "QMDATA.DAT").c_str(), 0600), 0);  // as every run leaves it
  WriteFile(dir / "NEWUSERS.BBS", "yesterday's bulletin");
  int held = open((dir / "QMDATA.DAT").c_str(), O_RDWR);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  std::string users = ReadFile(dir.UsersPath());
  RunResult r = RunGreet(dir.Path);
  close(held);
  EXPECT_EQ(r.ExitCode, 32) << r.Stdout;
  EXPECT_NE(r.Stdout.find("Runtime error 032 at "), std::string::npos) << r.Stdout;
  EXPECT_EQ(dir.List(), "the other run's list, half written");
  EXPECT_EQ(dir.Display(), "yesterday's bulletin");
  EXPECT_EQ(ReadFile(dir.UsersPath()), users);
  // Once the other run is done, the directory is free again.
  EXPECT_EQ(RunGreet(dir.Path).ExitCode, 0);
  EXPECT_EQ(dir.List(), PatList);
}

// A process of another account (nobody) that opened QMDATA.DAT before the
// run (to read it, or else to write it) and holds a lock on it until it is
// released.
struct ForeignHolder {
  pid_t Pid = -1;
  int Release = -1;  // the holder ends when this is closed
  ino_t Held = 0;    // the file it holds; 0 when it could not open or lock it
  ForeignHolder(const std::string& path) {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    Pid = fork();
    if (Pid == 0) {
      close(ready[0]);
      close(release[1]);
      ino_t held = 0;
      int fd = BecomeUnprivileged() ? open(path.c_str(), O_RDONLY) : -1;
      if (fd < 0 && errno == EACCES) fd = open(path.c_str(), O_WRONLY);
      struct stat st;
      if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &st) == 0) held = st.st_ino;
      if (write(ready[1], &held, sizeof held) != sizeof held) _exit(1);
      char c;
      while (read(release[0], &c, 1) > 0) {
      }
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    Release = release[1];
    if (read(ready[0], &Held, sizeof Held) != sizeof Held) Held = 0;
    close(ready[0]);
  }
  ~ForeignHolder() {
    if (Release >= 0) close(Release);
    if (Pid > 0) waitpid(Pid, nullptr, 0);
  }
};

ino_t InodeOf(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

std::string ModeOf(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return "missing";
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
  return mode;
}

// An old QMDATA.DAT that another account could have opened: readable or
// writable by others (with or without its group), writable by its group,
// or another account's own.
struct OpenToOthers {
  const char* Name;
  mode_t Mode;
  uid_t Owner;
  gid_t Group;
};

void PrintTo(const OpenToOthers& c, std::ostream* os) { *os << c.Name; }

const OpenToOthers OpenLists[] = {
    {"ReadableByOthers", 0644, 0, 0},
    {"ReadableByOthersOnly", 0604, 0, 0},
    {"WritableByOthersOnly", 0602, 0, 0},
    {"WritableByItsGroup", 0660, 0, NobodyId},
    {"AnotherAccountsFile", 0600, NobodyId, NobodyId},
};

class ListOpenToOthers : public testing::TestWithParam<OpenToOthers> {};

// Another account that opened such a list before the run and locks it
// cannot stop the run: the list is replaced by a fresh file of mode 0600
// that the account cannot open, and its lock holds only the old file,
// which is gone. Nothing else is left in the directory.
TEST_P(ListOpenToOthers, IsReplacedSoThatTheirLockHoldsNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give the list to another account";
  std::string why = WhyNoUnprivilegedChild();
  if (!why.empty()) GTEST_SKIP() << why;
  const OpenToOthers& c = GetParam();
  RunDir dir;
  PreparedWithPat(dir);
  ASSERT_EQ(chmod(dir.Path.c_str(), 0755), 0);  // the holder may reach the list
  const std::string list = dir / "QMDATA.DAT";
  WriteFile(list, "yesterday's list");
  ASSERT_EQ(chown(list.c_str(), c.Owner, c.Group), 0);
  ASSERT_EQ(chmod(list.c_str(), c.Mode), 0);
  ForeignHolder holder(list);
  ASSERT_EQ(holder.Held, InodeOf(list)) << "the holder could not lock the list";
  RunResult r = RunGreet(dir.Path);
  EXPECT_EQ(r.ExitCode, 0) << r.Stdout;
  EXPECT_EQ(dir.List(), PatList);
  EXPECT_EQ(dir.Display(), DefaultDisplayFileFor(PatList));
  EXPECT_NE(InodeOf(list), holder.Held);
  EXPECT_EQ(ModeOf(list), "0600");
  struct stat st;
  ASSERT_EQ(lstat(list.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(RunUnprivileged([&] { return open(list.c_str(), O_RDONLY) < 0 ? 0 : 1; }), 0);
  EXPECT_EQ(DirectoryNames(dir.Path),
            (std::vector<std::string>{"BBS", "COLORS.CFG", "GREET.CFG", "NEWUSERS.BBS", "QMDATA.DAT"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, ListOpenToOthers, testing::ValuesIn(OpenLists),
                         [](const auto& info) { return std::string(info.param.Name); });

// After every run QMDATA.DAT is the account's alone (0600), whatever the
// umask; a list that already was is written over in place, the same file.
TEST(Refusals, TheListIsTheAccountsAloneAfterEveryRun) {
  struct Case {
    const char* Umask;
    int OldMode;  // -1: no list before
  } cases[] = {{"000", -1}, {"077", -1}, {"000", 0600}, {"022", 0700}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("umask ") + c.Umask + ", old mode " + std::to_string(c.OldMode));
    RunDir dir;
    PreparedWithPat(dir);
    const std::string list = dir / "QMDATA.DAT";
    ino_t before = 0;
    if (c.OldMode >= 0) {
      WriteFile(list, std::string(1000, 'o'));
      ASSERT_EQ(chmod(list.c_str(), mode_t(c.OldMode)), 0);
      before = InodeOf(list);
    }
    RunResult r = RunInDir(dir.Path, {"sh", "-c", std::string("umask ") + c.Umask + " && exec \"$0\"",
                                      GREET_BINARY});
    EXPECT_EQ(r.ExitCode, 0) << r.Stdout;
    EXPECT_EQ(dir.List(), PatList);
    EXPECT_EQ(ModeOf(list), "0600");
    if (before != 0) {
      EXPECT_EQ(InodeOf(list), before);
    }
  }
}

// An empty display name sends the file to standard output; started with
// standard output closed, there is none, and the file fails at its create
// with 6 (invalid handle) instead of vanishing into the null device.
TEST(Refusals, DisplayFileToAClosedStandardOutputIsAnInvalidHandle) {
  RunDir dir;
  dir.DisplayName = "";
  PreparedWithPat(dir);
  std::string users = ReadFile(dir.UsersPath());
  // Not under faketime, whose start-up takes the free descriptor 1 itself.
  Command c;
  c.Args = {"sh", "-c", "exec \"$0\" >&-", GREET_BINARY};
  c.Dir = dir.Path;
  RunResult r = RunProcess(c);
  EXPECT_EQ(r.ExitCode, 6);
  EXPECT_NE(dir.List().find("There Have Been "), std::string::npos) << dir.List();
  EXPECT_EQ(ReadFile(dir.UsersPath()), users);
}

// A file-size limit makes a write fail like a full disk (101, with the
// report line) instead of killing greet; a display file that could not be
// written whole keeps yesterday's bulletin, and no temporary file is left.
TEST(Refusals, FileSizeLimitIsADiskFull) {
  struct Case {
    const char* Name;
    int Blocks;  // of 512 bytes, as the shell's ulimit -f counts
    bool ListCut;
  } cases[] = {{"list", 1, true}, {"display file", 4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    RunDir dir;
    PreparedWithTwentyCallers(dir);
    WriteFile(dir / "QMDATA.DAT", std::string(4000, '\x01'));  // yesterday's, longer
    ASSERT_EQ(chmod((dir / "QMDATA.DAT").c_str(), 0600), 0);     // and written over
    std::string before = ReadFile(dir.UsersPath());
    // The limit binds greet alone, not the file that takes its output; its
    // exit code comes back through the file rc.
    RunResult r = RunInDir(dir.Path, {"sh", "-c", "(ulimit -f " + std::to_string(c.Blocks) +
                                                      " && \"$0\"; echo $? >&3) 3>rc | cat",
                                      GREET_BINARY});
    EXPECT_EQ(ReadFile(dir / "rc"), "101\n") << r.Stdout;
    EXPECT_NE(r.Stdout.find("Runtime error 101 at "), std::string::npos) << r.Stdout;
    EXPECT_EQ(dir.Display(), "yesterday's bulletin");
    EXPECT_EQ(dir.List().size() == 512, c.ListCut) << dir.List().size();
    EXPECT_EQ(dir.List().find('\x01'), std::string::npos);  // nothing of yesterday's is left
    EXPECT_EQ(ReadFile(dir.UsersPath()), before);
    EXPECT_EQ(Leftovers(dir.Path), "");
  }
}

// A display file that is a FIFO or a socket is no file for the BBS to show:
// refused with 5 at its create, before a byte is written, instead of
// hanging on a full pipe or losing the bulletin in it. A FIFO that nobody
// reads is refused at once too, not waited on for a reader.
TEST(Refusals, DisplayFileThatIsNoFileIsRefusedBeforeAnyByte) {
  struct Case {
    const char* Name;
    void (*Make)(const std::string& path);
    bool Reader = true;  // a reader holds a FIFO open, so that what reaches it can be seen
  } cases[] = {
      {"fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
      {"fifo without a reader", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); },
       false},
      {"socket",
       [](const std::string& p) {
         int s = socket(AF_UNIX, SOCK_STREAM, 0);
         ASSERT_GE(s, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         ASSERT_LT(p.size(), sizeof address.sun_path);
         p.copy(address.sun_path, p.size());
         ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         close(s);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    RunDir dir;
    PreparedWithPat(dir);
    c.Make(dir / "NEWUSERS.BBS");
    int reader =
        c.Reader ? open((dir / "NEWUSERS.BBS").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    // Not under faketime, which a kill at the time limit would leave behind.
    Command command;
    command.Args = {GREET_BINARY};
    command.Dir = dir.Path;
    command.Env = PinnedEnvironment();
    ChildProcess greet;
    StartProcess(greet, command);
    RunResult r;
    ASSERT_TRUE(FinishProcessWithin(greet, 10000, r)) << "greet waits on the display file";
    EXPECT_EQ(r.ExitCode, 5) << r.Stdout;
    EXPECT_NE(r.Stdout.find("Runtime error 005 at "), std::string::npos) << r.Stdout;
    if (reader >= 0) {
      char byte;
      EXPECT_LE(read(reader, &byte, 1), 0);
      close(reader);
    }
    EXPECT_EQ(Leftovers(dir.Path), "");
  }
}

// Another account's symbolic link at the display path, or at a directory on
// the way to it, is never followed (5): it could lead to any file root may
// write. A dangling one creates nothing. Only root can give a link away.
TEST(Refusals, AnotherAccountsLinkOnTheDisplayPathIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can make a link another account's";
  struct Case {
    const char* Name;
    const char* DisplayName;
    const char* Link;    // made in the run directory, owned by nobody
    const char* Target;  // what it names
  } cases[] = {
      {"the display file", "NEWUSERS.BBS", "NEWUSERS.BBS", "elsewhere/secret"},
      {"a dangling display file", "NEWUSERS.BBS", "NEWUSERS.BBS", "elsewhere/new.bbs"},
      {"a directory on the way", "OUT\\NEWUSERS.BBS", "OUT", "elsewhere"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    RunDir dir;
    dir.DisplayName = c.DisplayName;
    PreparedWithPat(dir);
    MakeDirs(dir / "elsewhere");
    WriteFile(dir / "elsewhere/secret", "only root may read this");
    ASSERT_EQ(chmod((dir / "elsewhere/secret").c_str(), 0600), 0);
    ASSERT_EQ(symlink(c.Target, (dir / c.Link).c_str()), 0);
    ASSERT_EQ(lchown((dir / c.Link).c_str(), NobodyId, NobodyId), 0);
    RunResult r = RunGreet(dir.Path);
    EXPECT_EQ(r.ExitCode, 5) << r.Stdout;
    EXPECT_EQ(dir.List(), PatList);  // the scan ran; the display step refused
    EXPECT_EQ(ReadFile(dir / "elsewhere/secret"), "only root may read this");
    EXPECT_EQ(DirectoryNames(dir / "elsewhere"), std::vector<std::string>{"secret"});
    EXPECT_TRUE(IsLink(dir / c.Link));
    EXPECT_EQ(Leftovers(dir.Path), "");
  }
}

// Run as root, greet writes the display file only into a directory that no
// other account can write: root's, without write bits for group or others.
// Any other is refused (5) before anything is written there, with a line on
// standard error that names the directory, its owner and mode and the way
// out. Run as the directory's own account, greet writes there as before.
TEST(Refusals, RunAsRootTheDisplayDirectoryMustBeRootsAlone) {
  if (geteuid() != 0) GTEST_SKIP() << "the rule binds root only";
  struct Case {
    const char* Name;
    uid_t Owner;
    mode_t Mode;
    bool Refused;
    const char* Owned;  // in the line
  } cases[] = {
      {"owned by nobody", NobodyId, 0755, true, "owner nobody, mode 0755"},
      {"writable by its group", 0, 0775, true, "owner root, mode 0775"},
      {"writable by all, sticky", 0, 01777, true, "owner root, mode 1777"},
      {"root's alone", 0, 0755, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    RunDir dir;
    dir.DisplayName = "OUT\\NEWUSERS.BBS";
    PreparedWithPat(dir);
    MakeDirs(dir / "OUT");
    WriteFile(dir / "OUT/NEWUSERS.BBS", "yesterday's bulletin");
    ASSERT_EQ(chown((dir / "OUT").c_str(), c.Owner, c.Owner), 0);
    ASSERT_EQ(chmod((dir / "OUT").c_str(), c.Mode), 0);
    RunResult r = RunGreet(dir.Path);
    if (c.Refused) {
      EXPECT_EQ(r.ExitCode, 5) << r.Stdout;
      EXPECT_NE(r.Stdout.find("Runtime error 005 at "), std::string::npos) << r.Stdout;
      EXPECT_EQ(ReadFile(dir / "OUT/NEWUSERS.BBS"), "yesterday's bulletin");
      EXPECT_EQ(r.Stderr.rfind("greet: " + dir.Path + "/OUT: ", 0), 0u) << r.Stderr;
      EXPECT_NE(r.Stderr.find("; yesterday's bulletin " + dir.Path + "/OUT/NEWUSERS.BBS was kept\n"),
                std::string::npos) << r.Stderr;
      EXPECT_NE(r.Stderr.find(c.Owned), std::string::npos) << r.Stderr;
      EXPECT_NE(r.Stderr.find("run greet as the directory's account"), std::string::npos) << r.Stderr;
      EXPECT_NE(r.Stderr.find("or start it in a run directory that account owns, which greet "
                              "then runs as"),
                std::string::npos)
          << r.Stderr;
      EXPECT_EQ(std::count(r.Stderr.begin(), r.Stderr.end(), '\n'), 1) << r.Stderr;
    } else {
      EXPECT_EQ(r.ExitCode, 0) << r.Stdout;
      EXPECT_EQ(r.Stderr, "");
      EXPECT_NE(ReadFile(dir / "OUT/NEWUSERS.BBS").find("@PAUSE@"), std::string::npos);
    }
    EXPECT_EQ(Leftovers(dir / "OUT"), "");
  }
  // greet run as nobody writes into nobody's directory.
  std::string why = WhyNoUnprivilegedChild();
  if (!why.empty()) GTEST_SKIP() << why;
  RunDir dir;
  dir.DisplayName = "OUT\\NEWUSERS.BBS";
  PreparedWithPat(dir);
  ASSERT_EQ(chmod(dir.Path.c_str(), 0777), 0);  // for QMDATA.DAT
  MakeDirs(dir / "OUT");
  ASSERT_EQ(chown((dir / "OUT").c_str(), NobodyId, NobodyId), 0);
  RunResult r = RunInDir(dir.Path, {GREET_BINARY}, true);
  EXPECT_EQ(r.ExitCode, 0) << r.Stdout;
  EXPECT_EQ(r.Stderr, "");
  EXPECT_NE(ReadFile(dir / "OUT/NEWUSERS.BBS").find("@PAUSE@"), std::string::npos);
}

}  // namespace
