// The line on standard error that tells a sysop why a run failed, through
// the real greet: for each kind of failure its exit code, its standard
// output (the screen and the report line, nothing of the new line), and
// exactly one line that names the file or the cause and what became of
// yesterday's bulletin. A good run writes nothing there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>

#include "greet_run.h"

namespace {

struct FailureCase {
  const char* Name;
  void (*Change)(RunDir&);
  bool Unprivileged;
  bool RootOnly;
  int ExitCode;
  bool ReportLine;  // standard output ends with the run-time error's report line
  // The line after "greet: ", with DIR for the run directory.
  std::string Line;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.Name; }

std::string WithDir(std::string text, const std::string& dir) {
  for (std::size_t at; (at = text.find("DIR")) != std::string::npos;) text.replace(at, 3, dir);
  return text;
}

const std::string Kept = "; yesterday's bulletin DIR/NEWUSERS.BBS was kept";
const std::string ConfigHint =
    " (greet reads GREET.CFG from the current directory: start it in its run directory; "
    "greet(1) gives its nine lines); no bulletin was written";

void ConfigADirectory(RunDir& dir) {
  NoConfig(dir);
  MakeDirs(dir / "GREET.CFG");
}
void ConfigAFifo(RunDir& dir) {
  NoConfig(dir);
  mkfifo((dir / "GREET.CFG").c_str(), 0644);
}
void ConfigInLowerCase(RunDir& dir) {
  std::filesystem::rename(dir / "GREET.CFG", dir / "greet.cfg");
  std::filesystem::remove(dir / "COLORS.CFG");
}
void NoColours(RunDir& dir) { std::filesystem::remove(dir / "COLORS.CFG"); }
void NoUsers(RunDir& dir) { std::filesystem::remove(dir.UsersPath()); }
void NoBbsDirectory(RunDir& dir) {
  dir.BbsDirectory = "Bbs2";
  dir.WriteConfig();
}
void UsersADirectory(RunDir& dir) {
  NoUsers(dir);
  MakeDirs(dir.UsersPath());
}
void UsersUnreadable(RunDir& dir) { chmod(dir.UsersPath().c_str(), 0); }
void DaysNotANumber(RunDir& dir) {
  dir.Days = "7x";
  dir.WriteConfig();
}
void ListALink(RunDir& dir) { std::filesystem::create_symlink("elsewhere", dir / "QMDATA.DAT"); }
void DisplayNamesAnInput(RunDir& dir) {
  dir.DisplayName = "greet.cfg";
  dir.WriteConfig();
}
// A name that ends in "." names the directory itself.
void DisplayADirectoryWithADot(RunDir& dir) {
  dir.DisplayName = "OUT\\.";
  dir.WriteConfig();
  MakeDirs(dir / "OUT");
}
void DisplayDirectoryMissing(RunDir& dir) {
  dir.DisplayName = "Bulletins\\NewUsers.bbs";
  dir.WriteConfig();
}
void DisplayADirectory(RunDir& dir) {
  dir.DisplayName = "bbs";
  dir.WriteConfig();
}
void DisplayTheRunDirectory(RunDir& dir) {
  dir.DisplayName = ".";
  dir.WriteConfig();
}
void DisplayTheDatabase(RunDir& dir) {
  dir.DisplayName = "Bbs\\Data\\AllUsers.Dat";
  dir.WriteConfig();
}
void DisplayAFifo(RunDir& dir) {
  dir.DisplayName = "OUT.BBS";
  dir.WriteConfig();
  mkfifo((dir / "OUT.BBS").c_str(), 0644);  // nobody reads it: refused without waiting
}
void DataALinkOfAnotherAccount(RunDir& dir) {
  std::filesystem::rename(dir / "BBS/DATA", dir / "BBS/REAL");
  std::filesystem::create_symlink("REAL", dir / "BBS/DATA");
  lchown((dir / "BBS/DATA").c_str(), NobodyId, NobodyId);
}
void DataADanglingLink(RunDir& dir) {
  std::filesystem::rename(dir / "BBS/DATA", dir / "BBS/REAL");
  std::filesystem::create_symlink("NOWHERE", dir / "BBS/DATA");
}
void RunDirectoryReadOnly(RunDir& dir) {
  std::filesystem::remove(dir / "QMDATA.DAT");
  chmod(dir.Path.c_str(), 0555);
}
void RunDirectoryOthersWrite(RunDir& dir) { chmod(dir.Path.c_str(), 0777); }

const FailureCase Failures[] = {
    {"NoConfig", NoConfig, false, false, 2, false,
     "DIR/GREET.CFG: No such file or directory" + ConfigHint},
    {"ConfigADirectory", ConfigADirectory, false, false, 5, false,
     "DIR/GREET.CFG: Is a directory" + ConfigHint},
    {"ConfigUnreadable", ConfigUnreadable, true, false, 5, false,
     "DIR/GREET.CFG: Permission denied" + ConfigHint},
    {"ConfigAFifo", ConfigAFifo, false, false, 5, false,
     "DIR/GREET.CFG: not a regular file (a FIFO, a device or a socket)" + ConfigHint},
    // The name as the look-up found it, not the DOS name it looked for.
    {"ColoursMissingBesideLowerCaseConfig", ConfigInLowerCase, false, false, 2, false,
     "DIR/COLORS.CFG: No such file or directory (greet reads COLORS.CFG from the current "
     "directory: start it in its run directory)" +
         Kept},
    {"NoColours", NoColours, false, false, 2, false,
     "DIR/COLORS.CFG: No such file or directory (greet reads COLORS.CFG from the current "
     "directory: start it in its run directory)" +
         Kept},
    {"NoUsers", NoUsers, false, false, 2, true,
     "DIR/BBS/DATA/ALLUSERS.DAT: No such file or directory (run-time error 002)" + Kept},
    // The rest of the path as GREET.CFG's line 4 reads, not upper-cased.
    {"NoBbsDirectory", NoBbsDirectory, false, false, 3, true,
     "DIR/Bbs2: no such directory (line 4 of GREET.CFG; run-time error 003)" + Kept},
    {"UsersADirectory", UsersADirectory, false, false, 5, true,
     "DIR/BBS/DATA/ALLUSERS.DAT: Is a directory (run-time error 005)" + Kept},
    {"UsersUnreadable", UsersUnreadable, true, false, 5, true,
     "DIR/BBS/DATA/ALLUSERS.DAT: Permission denied (run-time error 005)" + Kept},
    {"DaysNotANumber", DaysNotANumber, false, false, 106, true,
     "DIR/GREET.CFG: line 6 (the number of days) is not a whole number (run-time error 106)" +
         Kept},
    {"ListALink", ListALink, false, false, 5, true,
     "DIR/QMDATA.DAT: is a symbolic link, and greet never writes its list through one "
     "(run-time error 005)" +
         Kept},
    {"DisplayNamesAnInput", DisplayNamesAnInput, false, false, 5, true,
     "DIR/GREET.CFG: line 5 of GREET.CFG names GREET.CFG, which this run reads and never writes "
     "over (run-time error 005); no bulletin was written"},
    // Line 5 naming what is no bulletin: called what it is, never "yesterday's bulletin".
    {"DisplayADirectory", DisplayADirectory, false, false, 5, true,
     "DIR/BBS: line 5 of GREET.CFG names a directory, not a file for the bulletin (run-time "
     "error 005); no bulletin was written"},
    {"DisplayADirectoryWithADot", DisplayADirectoryWithADot, false, false, 5, true,
     "DIR/OUT: line 5 of GREET.CFG names a directory, not a file for the bulletin (run-time "
     "error 005); no bulletin was written"},
    {"DisplayTheRunDirectory", DisplayTheRunDirectory, false, false, 5, true,
     "DIR: line 5 of GREET.CFG names a directory, not a file for the bulletin (run-time error "
     "005); no bulletin was written"},
    {"DisplayTheDatabase", DisplayTheDatabase, false, false, 5, true,
     "DIR/BBS/DATA/ALLUSERS.DAT: line 5 of GREET.CFG names the user database, which this run "
     "reads and never writes over (run-time error 005); no bulletin was written"},
    {"DisplayAFifo", DisplayAFifo, false, false, 5, true,
     "DIR/OUT.BBS: is no regular file (a FIFO or a socket) (run-time error 005); no bulletin was "
     "written"},
    // A part of the path on the way: named once, whole, as it is, with the line that gave it.
    {"DataALinkOfAnotherAccount", DataALinkOfAnotherAccount, false, true, 5, true,
     "DIR/BBS/DATA: a symbolic link owned by nobody, and only links of root's or greet's own "
     "account are followed (line 4 of GREET.CFG; run-time error 005)" +
         Kept},
    {"DataADanglingLink", DataADanglingLink, false, false, 3, true,
     "DIR/BBS/DATA: a symbolic link to 'NOWHERE', which does not exist (line 4 of GREET.CFG; "
     "run-time error 003)" +
         Kept},
    {"DisplayDirectoryMissing", DisplayDirectoryMissing, false, false, 3, true,
     "DIR/Bulletins: no such directory (line 5 of GREET.CFG; run-time error 003); no bulletin "
     "was written"},
    // Not "Reading ...ALLUSERS.DAT", the screen's last line: the list is the file.
    {"RunDirectoryReadOnly", RunDirectoryReadOnly, true, false, 5, true,
     "DIR/QMDATA.DAT: Permission denied (run-time error 005)" + Kept},
    // Refused before anything is read: no screen, no report line.
    {"RunDirectoryOthersWrite", RunDirectoryOthersWrite, false, true, 5, false,
     "DIR: another account can write this run directory (owner root, mode 0777); run as root, "
     "greet starts only in a run directory that no other account can write, or in one that "
     "another account owns, which it then runs as: chmod go-w DIR, or give the directory to the "
     "BBS's account (chown); nothing was read or written"},
};

class Failure : public testing::TestWithParam<FailureCase> {};

TEST_P(Failure, ExitCodeScreenAndOneLine) {
  const FailureCase& c = GetParam();
  if (c.Unprivileged) {
    std::string why = WhyNoUnprivilegedChild();
    if (!why.empty()) GTEST_SKIP() << why;
  }
  if (c.RootOnly && geteuid() != 0) GTEST_SKIP() << "the directory rule is root's";
  RunDir dir;
  PreparedWithPat(dir);
  WriteFile(dir / "NEWUSERS.BBS", "yesterday's bulletin\r\n");
  c.Change(dir);
  if (c.Unprivileged && c.Change != RunDirectoryReadOnly) {
    ASSERT_EQ(chmod(dir.Path.c_str(), 0777), 0);
  }
  RunResult r = RunInDir(dir.Path, {GREET_BINARY}, c.Unprivileged);
  chmod(dir.Path.c_str(), 0700);

  EXPECT_EQ(r.ExitCode, c.ExitCode);
  EXPECT_EQ(r.Stderr, "greet: " + WithDir(c.Line, dir.Path) + "\n");
  // Standard output is the screen and, for a run-time error, its report
  // line last: nothing of the line above joined it.
  EXPECT_EQ(r.Stdout.find("greet: "), std::string::npos);
  if (c.ReportLine) {
    char report[32];
    std::snprintf(report, sizeof report, "Runtime error %03d at ", c.ExitCode);
    std::size_t at = r.Stdout.rfind(report);
    ASSERT_NE(at, std::string::npos) << r.Stdout;
    EXPECT_EQ(r.Stdout.size() - at, 33u) << "the report line is the last";
  } else {
    EXPECT_EQ(r.Stdout.find("Runtime error"), std::string::npos);
  }
  EXPECT_EQ(ReadFile(dir / "NEWUSERS.BBS"), "yesterday's bulletin\r\n");
}

INSTANTIATE_TEST_SUITE_P(Kinds, Failure, testing::ValuesIn(Failures),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Diagnostic, AGoodRunWritesNothingOnStandardError) {
  RunDir dir;
  PreparedWithPat(dir);
  RunResult r = RunGreet(dir.Path);
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Stderr, "");
  EXPECT_EQ(dir.Display(), DefaultDisplayFileFor(PatList));
}

// Another run holds QMDATA.DAT's lock: the line says so, not "access denied".
TEST(Diagnostic, AnotherRunHoldingTheDirectoryIsNamed) {
  RunDir dir;
  PreparedWithPat(dir);
  WriteFile(dir / "NEWUSERS.BBS", "yesterday's bulletin\r\n");
  WriteFile(dir / "QMDATA.DAT", "");
  ASSERT_EQ(chmod((dir / "QMDATA.DAT").c_str(), 0600), 0);
  int held = open((dir / "QMDATA.DAT").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  RunResult r = RunGreet(dir.Path);
  close(held);
  EXPECT_EQ(r.ExitCode, 32);
  EXPECT_EQ(r.Stderr, "greet: another greet is running in " + dir.Path +
                          "; try again later (run-time error 032)" + WithDir(Kept, dir.Path) +
                          "\n");
}

// Out of descriptors: the run ends where it ran out, and the line says what
// became of a bulletin that the run's look found, never that it "does not
// exist yet" because a look at the end could not be made.
TEST(Diagnostic, NoHandleLeftStillTellsTheBulletinKept) {
  RunDir dir;
  dir.DisplayName = "OUT\\SUB\\NEWUSERS.BBS";
  PreparedWithPat(dir);
  MakeDirs(dir / "OUT/SUB");
  WriteFile(dir / "OUT/SUB/NEWUSERS.BBS", "yesterday's bulletin\r\n");
  // From many handles down: the first limit that ends the run ends it at the
  // latest stage, once the display file was looked at.
  bool ended = false;
  for (int limit = 16; limit >= 4 && !ended; --limit) {
    SCOPED_TRACE(limit);
    std::filesystem::remove(dir / "QMDATA.DAT");
    WriteFile(dir / "OUT/SUB/NEWUSERS.BBS", "yesterday's bulletin\r\n");
    Command c;
    c.Args = {"sh", "-c", "ulimit -n " + std::to_string(limit) + " && exec \"$0\"", GREET_BINARY};
    c.Dir = dir.Path;
    RunResult r = RunProcess(c);
    if (r.ExitCode != 4) continue;
    ended = true;
    EXPECT_EQ(r.Stderr.find("does not exist yet"), std::string::npos) << r.Stderr;
    EXPECT_NE(
        r.Stderr.find("; yesterday's bulletin " + dir.Path + "/OUT/SUB/NEWUSERS.BBS was kept"),
        std::string::npos)
        << r.Stderr;
  }
  EXPECT_TRUE(ended) << "no limit ended the run with 4";
  EXPECT_EQ(ReadFile(dir / "OUT/SUB/NEWUSERS.BBS"), "yesterday's bulletin\r\n");
}

// The bulletin's temporary file meets the file-size limit: 101 names the
// bulletin, whose old contents stay.
TEST(Diagnostic, AFileSizeLimitNamesTheBulletin) {
  RunDir dir;
  PreparedWithPat(dir);
  WriteFile(dir / "NEWUSERS.BBS", "yesterday's bulletin\r\n");
  // 512-byte blocks in sh: room for the list, not for the bulletin.
  RunResult r = RunInDir(dir.Path, {"sh", "-c", "ulimit -f 1 && exec \"$0\"", GREET_BINARY});
  EXPECT_EQ(r.ExitCode, 101);
  EXPECT_EQ(r.Stderr, "greet: " + dir.Path + "/NEWUSERS.BBS: File too large (run-time error 101)" +
                          WithDir(Kept, dir.Path) + " (the unfinished new one was removed)\n");
  EXPECT_EQ(ReadFile(dir / "NEWUSERS.BBS"), "yesterday's bulletin\r\n");
}

// Off a terminal the screen's picture is the run's log: when standard
// output will not take it (a full disk), a run that had gone well ends with
// 101 and says so, its bulletin written; a run that had failed keeps its
// own code and line.
TEST(Diagnostic, AScreenPictureThatStandardOutputRefusesIsTold) {
  struct Case {
    const char* Name;
    void (*Change)(RunDir&);
    int ExitCode;
    std::string Line;
  } cases[] = {
      {"GoodRun", [](RunDir&) {}, 101,
       "standard output: No space left on device (the screen's picture was lost); today's "
       "bulletin DIR/NEWUSERS.BBS was written"},
      {"NoConfig", NoConfig, 2, "DIR/GREET.CFG: No such file or directory" + ConfigHint},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    RunDir dir;
    PreparedWithPat(dir);
    c.Change(dir);
    RunResult r = RunInDir(dir.Path, {"sh", "-c", "exec \"$0\" >/dev/full", GREET_BINARY});
    EXPECT_EQ(r.ExitCode, c.ExitCode);
    EXPECT_EQ(r.Stderr, "greet: " + WithDir(c.Line, dir.Path) + "\n");
    if (c.ExitCode == 101) {
      EXPECT_EQ(dir.Display(), DefaultDisplayFileFor(PatList));
    }
  }
}

// An empty line 5 sends the bulletin to standard output, which greet was
// started without: 6, and why.
TEST(Diagnostic, ABulletinForAClosedStandardOutputIsTold) {
  RunDir dir;
  dir.DisplayName = "";
  PreparedWithPat(dir);
  // Not under faketime, whose own files would take descriptor 1.
  Command greet;
  greet.Args = {"sh", "-c", "exec \"$0\" >&-", GREET_BINARY};
  greet.Dir = dir.Path;
  RunResult r = RunProcess(greet);
  EXPECT_EQ(r.ExitCode, 6);
  EXPECT_EQ(r.Stderr, "greet: standard output: closed when greet started, and GREET.CFG's empty "
                      "line 5 sends the bulletin there (run-time error 006); no bulletin was "
                      "written to standard output\n");
}

// The user database read through the read-fault shim: its reads end (cut
// short, 100, and which record), fail with EIO (162) or raise a signal, a
// fault (an internal error, to be reported) or one sent from outside.
TEST(Diagnostic, ReadFaultsOfTheDatabaseAreTold) {
  struct Fault {
    const char* Settings;
    int ExitCode;
    std::string Line;
  };
  const std::string users = "DIR/BBS/DATA/ALLUSERS.DAT: ";
  const std::string none = "; no bulletin was written (DIR/NEWUSERS.BBS does not exist yet)";
  const Fault faults[] = {
      {"", 100,
       users + "cut short while it was read (record 1 of 733 bytes is incomplete) (run-time "
               "error 100)" + none},
      {"GREET_SHIM_READ_ERRNO=5", 162, users + "Input/output error (run-time error 162)" + none},
      {"GREET_SHIM_READ_SIGNAL=11", 128 + SIGSEGV,
       "internal error: stopped by signal 11 (SIGSEGV); please report it"},
      {"GREET_SHIM_READ_SIGNAL=10", 128 + SIGUSR1, "stopped by signal 10 (SIGUSR1)"},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.Settings);
#ifdef GREET_NO_FATAL_HANDLERS
    // Built for the sanitizers, whose own reports take the fatal signals.
    if (f.ExitCode > 128) continue;
#endif
    RunDir dir;
    PreparedWithPat(dir);
    RunResult r = RunInDir(dir.Path, {"sh", "-c",
                                      "LD_PRELOAD=\"$LD_PRELOAD:$1\" GREET_SHIM_READ_FILE=\"$PWD/"
                                      "BBS/DATA/ALLUSERS.DAT\" GREET_SHIM_READ_OFFSET=1000 " +
                                          std::string(f.Settings) + " \"$0\"",
                                      GREET_BINARY, READ_FAULT_LIBRARY});
    EXPECT_EQ(r.ExitCode, f.ExitCode);
    // After a signal's end the shell that ran greet adds its own line.
    std::string own = f.ExitCode > 128 ? r.Stderr.substr(0, r.Stderr.find('\n') + 1) : r.Stderr;
    EXPECT_EQ(own, "greet: " + WithDir(f.Line, dir.Path) + "\n");
  }
}

}  // namespace
