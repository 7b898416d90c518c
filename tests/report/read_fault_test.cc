// Reads that end, fail or bring a signal at a chosen offset, through the
// real greet with the read-fault shim: the scan ends with its code at the
// record holding that offset, however far ahead the database was read, and
// a file written in place holds what 128-byte writes would have put on the
// disk before the end: the whole 128-byte pieces of what was written. With
// the file-race shim, names moved at a read or at an exchange: a link moved
// over QMDATA.DAT during the scan is not what is read back, and another
// run's list moved there as it is replaced is put back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "greet_run.h"

namespace {

constexpr int RecordBytes = 733;
constexpr int Records = 1000;  // record 0 and 999 new callers, each a list line of 81 bytes

std::string CallerLine(int record) {
  return PlainListLine("Caller " + std::to_string(record), "TOWN, ST", "03/10/24");
}

// The list of a good run.
std::string WholeList() {
  std::string list;
  for (int i = 1; i < Records; ++i) list += CallerLine(i);
  return list + "\r\n" + ClosingLine(Records - 1, 7);
}

// The first bytes of s, cut to whole 128-byte pieces.
std::string WholePieces(const std::string& s) { return s.substr(0, s.size() / 128 * 128); }

RunDir& PreparedWithCallers(RunDir& dir) {
  dir.WriteConfig();
  dir.WriteColours();
  std::vector<std::string> users = {"Sysop|Port|Me|||9000"};
  for (int i = 1; i < Records; ++i) users.push_back("Caller " + std::to_string(i) + "|Town|St|||0");
  dir.WriteUsers(users);
  WriteFile(dir / "NEWUSERS.BBS", "yesterday's bulletin");
  return dir;
}

// An old QMDATA.DAT as a run leaves it, of mode 0600, which greet writes
// over in place (one that others could open, it would replace by a new
// file); the library finds it by its inode.
void PlaceList(const RunDir& dir, const std::string& bytes) {
  WriteFile(dir / "QMDATA.DAT", bytes);
  ASSERT_EQ(chmod((dir / "QMDATA.DAT").c_str(), 0600), 0);
}

// greet in dir with a shim preloaded (the read-fault one unless given);
// `settings` are its variables as shell words, where $PWD is dir.
RunResult RunPreloaded(const RunDir& dir, const std::string& settings,
                       const std::string& redirect = "",
                       const std::string& library = READ_FAULT_LIBRARY) {
  return RunInDir(dir.Path, {"sh", "-c",
                             "LD_PRELOAD=\"$LD_PRELOAD:$1\" " + settings + " \"$0\"" + redirect,
                             GREET_BINARY, library});
}

// The same with the file-race shim, for names moved under greet.
RunResult RunRaced(const RunDir& dir, const std::string& settings) {
  return RunPreloaded(dir, settings, "", FILE_RACE_LIBRARY);
}

// greet in dir with the reads of `file` (relative to dir) faulted; the exit
// code is 128 + n for a signal that ended it.
RunResult RunFaulted(const RunDir& dir, const std::string& file, long long offset, int error,
                     int signal, const std::string& redirect = "") {
  return RunPreloaded(dir,
                      "GREET_SHIM_READ_FILE=\"$PWD/" + file + "\" GREET_SHIM_READ_OFFSET=" +
                          std::to_string(offset) + " GREET_SHIM_READ_ERRNO=" +
                          std::to_string(error) + " GREET_SHIM_READ_SIGNAL=" +
                          std::to_string(signal),
                      redirect);
}

struct ScanFault {
  const char* Name;
  long long Offset;
  int Errno;   // 0: the reads end there
  int Signal;  // instead: raised by the read that takes the byte at Offset
  int Code;
  int Record;  // the record the scan ends at: the list holds the lines before it
};

void PrintTo(const ScanFault& c, std::ostream* os) { *os << c.Name; }

// The window holds 89 records: records 1 to 89, 90 to 178, 179 to 267, ...
const ScanFault ScanFaults[] = {
    {"EndInsideRecordFive", 5 * RecordBytes + 100, 0, 0, 100, 5},
    {"EndAtTheStartOfRecordForty", 40 * RecordBytes, 0, 0, 100, 40},
    {"FailureInsideRecordSixty", 60 * RecordBytes + 1, EIO, 0, 162, 60},
    {"EndWhereTheSecondWindowStarts", 90 * RecordBytes, 0, 0, 100, 90},
    {"RefusalBeyondTheFirstWindow", 200 * RecordBytes + 7, EACCES, 0, 5, 200},
    {"EndInsideTheLastRecord", (Records - 1) * RecordBytes + 5, 0, 0, 100, Records - 1},
    // A termination signal is acted on where a 128-byte buffer would next
    // have been written, or at the next record: the read of the window's
    // first record brings it, and the list stops within that record's line.
    {"TerminationAtTheThirdWindow", 179 * RecordBytes, 0, SIGTERM, 143, 179},
    {"HangUpAtTheSecondWindow", 90 * RecordBytes, 0, SIGHUP, 129, 90},
#ifndef GREET_NO_FATAL_HANDLERS
    // A fatal signal ends greet in the read itself, before that record is listed.
    {"FatalSignalAtTheSecondWindow", 90 * RecordBytes, 0, SIGUSR1, 128 + SIGUSR1, 90},
#endif
};

class ScanFaultTable : public ::testing::TestWithParam<ScanFault> {};

// An old list longer than the whole new one: its bytes are written over,
// and none of them is left beyond the new list's end, however greet ends.
const std::string OldLongList(200000, 'o');

TEST_P(ScanFaultTable, EndsAtTheRecordHoldingTheOffset) {
  const ScanFault& c = GetParam();
  for (bool oldList : {false, true}) {
    SCOPED_TRACE(oldList ? "over an old, longer list" : "no list before");
    RunDir dir;
    PreparedWithCallers(dir);
    if (oldList) PlaceList(dir, OldLongList);
    std::string users = ReadFile(dir.UsersPath());
    RunResult r = RunFaulted(dir, "BBS/DATA/ALLUSERS.DAT", c.Offset, c.Errno, c.Signal);
    EXPECT_EQ(r.ExitCode, c.Code) << r.Stdout;
    std::string listed = WholeList().substr(0, std::size_t(c.Record - 1) * 81);
    EXPECT_EQ(dir.List(), WholePieces(listed));
    EXPECT_EQ(dir.Display(), "yesterday's bulletin");
    EXPECT_EQ(ReadFile(dir.UsersPath()), users);
    if (c.Signal == 0) {
      char line[32];
      std::snprintf(line, sizeof line, "Runtime error %03d at ", c.Code);
      EXPECT_NE(r.Stdout.find(line), std::string::npos) << r.Stdout;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ScanFaultTable, ::testing::ValuesIn(ScanFaults),
                         [](const auto& info) { return std::string(info.param.Name); });

// Over an old, longer list: a good run leaves exactly the new list, and a
// run without its database an empty one, as a truncation at the start would.
TEST(ScanFaults, AnOldLongerListKeepsNothingBeyondTheNewEnd) {
  RunDir dir;
  PreparedWithCallers(dir);
  PlaceList(dir, OldLongList);
  ASSERT_EQ(RunGreet(dir.Path).ExitCode, 0);
  EXPECT_EQ(dir.List(), WholeList());
  PlaceList(dir, OldLongList);
  ASSERT_EQ(unlink(dir.UsersPath().c_str()), 0);
  EXPECT_EQ(RunGreet(dir.Path).ExitCode, 2);
  EXPECT_EQ(dir.List(), "");
}

// A Ctrl-C during the scan waits for the next console write, the display
// stage's progress line: the list is whole and the display file untouched.
TEST(ScanFaults, CtrlCDuringTheScanEndsAtTheNextConsoleWrite) {
  RunDir dir;
  PreparedWithCallers(dir);
  RunResult r = RunFaulted(dir, "BBS/DATA/ALLUSERS.DAT", 90 * RecordBytes, 0, SIGINT);
  EXPECT_EQ(r.ExitCode, 255);
  EXPECT_EQ(dir.List(), WholeList());
  EXPECT_EQ(dir.Display(), "yesterday's bulletin");
}

// The display file, where it is written in place (a second hard link to it,
// or standard output sent to a file), when QMDATA.DAT cannot be read back
// to its end, or a termination signal comes at its first read: the header
// and the lines copied before the failing one (before the next 128 bytes
// were full, for the signal), in whole 128-byte pieces, and nothing of
// yesterday's longer bulletin after them. A replacement keeps yesterday's
// bulletin.
TEST(ScanFaults, ADisplayFileWrittenInPlaceKeepsWhole128BytePieces) {
  const std::string header = DefaultDisplayFileFor("").substr(0, 385);
  const std::string longer(100000, 'y');
  struct Fault {
    long long Offset;
    int Errno;
    int Signal;
    int Code;
  } faults[] = {{1000, EIO, 0, 162}, {5000, EIO, 0, 162}, {70000, EIO, 0, 162}, {0, 0, SIGTERM, 143}};
  for (const Fault& f : faults) {
    SCOPED_TRACE(std::to_string(f.Offset) + (f.Signal ? " SIGTERM" : " EIO"));
    // Lines of 81 bytes: the one holding the offset is the first not copied.
    std::string copied = header + WholeList().substr(0, std::size_t(f.Offset / 81 * 81));
    {
      RunDir dir;
      PreparedWithCallers(dir);
      PlaceList(dir, "");
      RunResult r = RunFaulted(dir, "QMDATA.DAT", f.Offset, f.Errno, f.Signal);
      EXPECT_EQ(r.ExitCode, f.Code);
      EXPECT_EQ(dir.Display(), "yesterday's bulletin");
      EXPECT_EQ(dir.List(), WholeList());
    }
    {
      RunDir dir;
      PreparedWithCallers(dir);
      PlaceList(dir, "");
      WriteFile(dir / "NEWUSERS.BBS", longer);
      ASSERT_EQ(link((dir / "NEWUSERS.BBS").c_str(), (dir / "SECOND.BBS").c_str()), 0);
      RunResult r = RunFaulted(dir, "QMDATA.DAT", f.Offset, f.Errno, f.Signal);
      EXPECT_EQ(r.ExitCode, f.Code);
      EXPECT_EQ(dir.Display(), WholePieces(copied));
    }
    {
      RunDir dir;
      dir.DisplayName = "";
      PreparedWithCallers(dir);
      PlaceList(dir, "");
      RunResult r = RunFaulted(dir, "QMDATA.DAT", f.Offset, f.Errno, f.Signal, " > OUT.TXT");
      EXPECT_EQ(r.ExitCode, f.Code);
      // The report line of an error follows the pieces; no screen picture.
      std::string out = ReadFile(dir / "OUT.TXT");
      std::string pieces = WholePieces(copied);
      ASSERT_GE(out.size(), pieces.size());
      EXPECT_EQ(out.substr(0, pieces.size()), pieces);
      if (f.Signal == 0) {
        EXPECT_EQ(out.substr(pieces.size(), 21), "Runtime error 162 at ");
        EXPECT_EQ(out.size(), pieces.size() + 33);
      } else {
        EXPECT_EQ(out.size(), pieces.size());
      }
    }
  }
}

// A symbolic link to a file only root may read, moved over QMDATA.DAT while
// the scan reads the database (by whoever could, at the worst moment): the
// list is read back through the file the scan wrote, so the bulletin holds
// the list and nothing of what the name now leads to.
TEST(ScanFaults, AListRenamedAwayDuringTheScanIsStillWhatIsCopied) {
  RunDir dir;
  PreparedWithPat(dir);
  WriteFile(dir / "NEWUSERS.BBS", "yesterday's bulletin");
  WriteFile(dir / "secret.txt", "root's own secret\r\n");
  ASSERT_EQ(chmod((dir / "secret.txt").c_str(), 0600), 0);
  ASSERT_EQ(symlink((dir / "secret.txt").c_str(), (dir / "planted").c_str()), 0);
  RunResult r = RunRaced(dir, "GREET_SHIM_MOVE_AT_READ=\"$PWD/BBS/DATA/ALLUSERS.DAT\" "
                              "GREET_SHIM_MOVE_AT_OFFSET=" + std::to_string(RecordBytes) +
                              " GREET_SHIM_MOVE_FROM=\"$PWD/planted\""
                              " GREET_SHIM_MOVE_TO=\"$PWD/QMDATA.DAT\"");
  EXPECT_EQ(r.ExitCode, 0) << r.Stdout;
  struct stat st;
  ASSERT_EQ(lstat((dir / "QMDATA.DAT").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was not moved during the run";
  EXPECT_EQ(dir.Display(), DefaultDisplayFileFor(PatList));
  EXPECT_EQ(ReadFile(dir / "secret.txt"), "root's own secret\r\n");
}

// Another run's list (a regular file) put in QMDATA.DAT's place while the
// scan reads the database, as a crossed exchange of two runs can: the lock
// no longer keeps that run out, so this one publishes nothing and says so,
// the bulletin kept.
TEST(ScanFaults, AnotherRunsListInTheListsPlaceStopsTheRunBeforeTheBulletin) {
  RunDir dir;
  PreparedWithPat(dir);
  WriteFile(dir / "NEWUSERS.BBS", "yesterday's bulletin");
  WriteFile(dir / "theirs", "the other run's list");
  ASSERT_EQ(chmod((dir / "theirs").c_str(), 0600), 0);
  RunResult r = RunRaced(dir, "GREET_SHIM_MOVE_AT_READ=\"$PWD/BBS/DATA/ALLUSERS.DAT\" "
                              "GREET_SHIM_MOVE_AT_OFFSET=" + std::to_string(RecordBytes) +
                              " GREET_SHIM_MOVE_FROM=\"$PWD/theirs\""
                              " GREET_SHIM_MOVE_TO=\"$PWD/QMDATA.DAT\"");
  EXPECT_EQ(r.ExitCode, 32) << r.Stdout;
  EXPECT_EQ(r.Stderr, "greet: another greet is replacing QMDATA.DAT in " + dir.Path +
                          "; try again later (run-time error 032); yesterday's bulletin " +
                          dir.Path + "/NEWUSERS.BBS was kept\n");
  EXPECT_EQ(dir.Display(), "yesterday's bulletin");
  EXPECT_EQ(dir.List(), "the other run's list");
}

// The display file's directory renamed while the scan reads the database:
// the display file is looked up once, before the list is made, and
// replaced where that look found it, so the bulletin follows its
// directory; nothing is made under the old name.
TEST(ScanFaults, ADisplayDirectoryRenamedDuringTheScanGetsTheBulletin) {
  RunDir dir;
  dir.DisplayName = "OUT\\NEWUSERS.BBS";
  PreparedWithPat(dir);
  MakeDirs(dir / "OUT");
  WriteFile(dir / "OUT/NEWUSERS.BBS", "yesterday's bulletin");
  RunResult r = RunRaced(dir, "GREET_SHIM_MOVE_AT_READ=\"$PWD/BBS/DATA/ALLUSERS.DAT\" "
                              "GREET_SHIM_MOVE_AT_OFFSET=" + std::to_string(RecordBytes) +
                              " GREET_SHIM_MOVE_FROM=\"$PWD/OUT\""
                              " GREET_SHIM_MOVE_TO=\"$PWD/MOVED\"");
  EXPECT_EQ(r.ExitCode, 0) << r.Stdout << r.Stderr;
  EXPECT_FALSE(FileExists(dir / "OUT")) << "the directory was not moved during the run";
  EXPECT_EQ(ReadFile(dir / "MOVED/NEWUSERS.BBS"), DefaultDisplayFileFor(PatList));
  EXPECT_EQ(Leftovers(dir / "MOVED"), "");
}

// Yesterday's bulletin, and yesterday's list with a mode that others could
// open: the list is replaced by a fresh file before it is written.
void PreparedWithOpenList(RunDir& dir) {
  PreparedWithPat(dir);
  WriteFile(dir / "NEWUSERS.BBS", "yesterday's bulletin");
  WriteFile(dir / "QMDATA.DAT", "yesterday's list");
  ASSERT_EQ(chmod((dir / "QMDATA.DAT").c_str(), 0644), 0);
}

// Another run puts its own fresh list in QMDATA.DAT's place at the very
// moment this one exchanges its fresh list for an old one that others could
// open: the exchange shows it, the other run's list is put back as it was,
// and this run stops with 32, leaving nothing of its own behind.
TEST(ListReplacement, AnotherRunsFreshListAtTheSameMomentIsPutBack) {
  RunDir dir;
  ASSERT_NO_FATAL_FAILURE(PreparedWithOpenList(dir));
  WriteFile(dir / "theirs", "the other run's list");
  ASSERT_EQ(chmod((dir / "theirs").c_str(), 0600), 0);
  struct stat theirs;
  ASSERT_EQ(stat((dir / "theirs").c_str(), &theirs), 0);
  RunResult r = RunRaced(dir, "GREET_SHIM_MOVE_AT_EXCHANGE=1 GREET_SHIM_MOVE_FROM=\"$PWD/theirs\""
                              " GREET_SHIM_MOVE_TO=\"$PWD/QMDATA.DAT\"");
  EXPECT_EQ(r.ExitCode, 32) << r.Stdout;
  EXPECT_NE(r.Stdout.find("Runtime error 032 at "), std::string::npos) << r.Stdout;
  struct stat list;
  ASSERT_EQ(stat((dir / "QMDATA.DAT").c_str(), &list), 0);
  EXPECT_EQ(list.st_ino, theirs.st_ino);
  EXPECT_EQ(dir.List(), "the other run's list");
  EXPECT_EQ(dir.Display(), "yesterday's bulletin");
  EXPECT_EQ(DirectoryNames(dir.Path),
            (std::vector<std::string>{"BBS", "COLORS.CFG", "GREET.CFG", "NEWUSERS.BBS", "QMDATA.DAT"}));
}

// A fatal signal while the fresh list waits beside an old one that others
// could open waits until the exchange is done and the old list's hidden
// name is gone: nothing hidden is left, and QMDATA.DAT is the fresh file.
TEST(ListReplacement, AFatalSignalAtTheExchangeLeavesNoHiddenFile) {
#ifdef GREET_NO_FATAL_HANDLERS
  GTEST_SKIP() << "built for the sanitizers, whose own reports take the fatal signals";
#endif
  RunDir dir;
  ASSERT_NO_FATAL_FAILURE(PreparedWithOpenList(dir));
  RunResult r = RunRaced(dir, "GREET_SHIM_SIGNAL_AT_EXCHANGE=" + std::to_string(SIGUSR1));
  EXPECT_EQ(r.ExitCode, 128 + SIGUSR1) << r.Stdout;
  EXPECT_EQ(r.Stderr.rfind("greet: stopped by signal 10 (SIGUSR1)\n", 0), 0u) << r.Stderr;
  EXPECT_EQ(dir.List(), "");
  EXPECT_EQ(dir.Display(), "yesterday's bulletin");
  EXPECT_EQ(DirectoryNames(dir.Path),
            (std::vector<std::string>{"BBS", "COLORS.CFG", "GREET.CFG", "NEWUSERS.BBS", "QMDATA.DAT"}));
}

}  // namespace
