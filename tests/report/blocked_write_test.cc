// greet blocked in a write that nothing drains: its standard output a pipe
// that is never read (standard error on it too, as cron captures both), a
// FIFO whose reader never reads, or a terminal whose other end is never
// read. A break or a termination signal still ends the run within a second,
// with its code, writes nothing more to what blocked, and leaves the run
// directory to the next run (the lock on QMDATA.DAT goes with it).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "greet_run.h"
#include "tests/support/child_env.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/terminal_capture.h"

namespace {

// Over 120 KB of bulletin: more than a pipe or a terminal holds.
constexpr int Callers = 1500;

// A run directory whose bulletin goes to standard output (an empty display
// file name) or to the display file named. The run is not under faketime,
// so the callers' first calls are today as the real clock has it.
void PrepareBigRun(RunDir& dir, const std::string& displayName = "") {
  dir.DisplayName = displayName;
  dir.WriteConfig();
  dir.WriteColours();
  MakeDirs(dir / "BBS/DATA");
  Command make;
  make.Args = {MAKE_USERS_BINARY, dir.UsersPath(), "Sysop|Port|Me|||9000"};
  for (int i = 1; i <= Callers; ++i) make.Args.push_back("Caller " + std::to_string(i) + "|Town|St|||0");
  make.Env = PinnedEnvironment();
  ASSERT_EQ(RunProcess(make).ExitCode, 0);
}

// greet with its standard output (and standard error, when `errorsToo`) on
// stdoutFd.
Command GreetIn(const RunDir& dir, int stdoutFd, const std::vector<std::string>& env = {},
                bool errorsToo = false) {
  Command greet;
  greet.Args = {GREET_BINARY};
  greet.Dir = dir.Path;
  std::vector<std::string> set = {"TERM=xterm", "LC_ALL=C.UTF-8"};
  set.insert(set.end(), env.begin(), env.end());
  greet.Env = PinnedEnvironment(set);
  greet.StdoutFd = stdoutFd;
  if (errorsToo) greet.StderrFd = stdoutFd;
  return greet;
}

// The next run in the same directory gets the lock and writes the whole bulletin.
void ExpectTheNextRunWorks(const RunDir& dir) {
  RunResult again = RunProcess(GreetIn(dir, -1));
  EXPECT_EQ(again.ExitCode, 0) << again.Stderr;
  EXPECT_GT(again.Stdout.size(), std::size_t(Callers) * 81);
  EXPECT_EQ(again.Stdout.substr(again.Stdout.size() - 9), "@PAUSE@\r\n");
}

// SharedPipe: standard output and error on one pipe.
enum class Sink { Pipe, Fifo, Terminal, SharedPipe };

// What greet writes into and the test never reads: Held is the test's end
// (the pipe's or FIFO's reading end, the terminal's master), Given greet's
// standard output.
struct Undrained {
  int Held = -1;
  int Given = -1;
  PseudoTerminal Terminal;
  ~Undrained() {
    if (Terminal.Master < 0) {
      if (Held >= 0) close(Held);
      if (Given >= 0) close(Given);
    }
  }
  void CloseGiven() {
    if (Terminal.Master >= 0) {
      close(Terminal.Slave);
      Terminal.Slave = -1;
    } else {
      close(Given);
    }
    Given = -1;
  }
  // The bytes sent that wait to be read.
  int Waiting() const {
    int count = -1;
    ioctl(Held, FIONREAD, &count);
    return count;
  }
};

bool Open(Undrained& u, Sink sink, const RunDir& dir) {
  switch (sink) {
    case Sink::Pipe:
    case Sink::SharedPipe: {
      int ends[2];
      if (pipe2(ends, O_CLOEXEC) != 0) return false;
      u.Held = ends[0];
      u.Given = ends[1];
      return true;
    }
    case Sink::Fifo: {
      std::string path = dir / "bulletin.fifo";
      if (mkfifo(path.c_str(), 0600) != 0) return false;
      u.Held = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      u.Given = open(path.c_str(), O_WRONLY | O_CLOEXEC);
      return u.Held >= 0 && u.Given >= 0;
    }
    case Sink::Terminal:
      if (!OpenPseudoTerminal(u.Terminal)) return false;
      SetTerminalSize(u.Terminal, 80, 25);
      fcntl(u.Terminal.Master, F_SETFD, FD_CLOEXEC);
      u.Held = u.Terminal.Master;
      u.Given = u.Terminal.Slave;
      return true;
  }
  return false;
}

struct BlockCase {
  Sink Where;
  int Signal;
  int ExitCode;
};

void PrintTo(const BlockCase& c, std::ostream* os) {
  const char* sinks[] = {"pipe", "FIFO", "terminal", "pipe with standard error"};
  *os << sinks[int(c.Where)] << " " << sigabbrev_np(c.Signal);
}

std::string CaseName(const testing::TestParamInfo<BlockCase>& info) {
  const char* sinks[] = {"Pipe", "Fifo", "Terminal", "SharedPipe"};
  return std::string(sinks[int(info.param.Where)]) + sigabbrev_np(info.param.Signal);
}

// The one line on standard error: a termination signal is told, with the
// bulletin that it cut short on standard output; Ctrl-C is not. Standard
// error on the pipe that blocked gets nothing either.
std::string DiagnosticFor(const BlockCase& c) {
  int signal = c.Signal;
  if (signal == SIGINT || c.Where == Sink::SharedPipe) return "";
  return std::string("greet: stopped by SIG") + sigabbrev_np(signal) + " (" + strsignal(signal) +
         "); the bulletin on standard output is incomplete\n";
}

class BlockedWrite : public testing::TestWithParam<BlockCase> {};

TEST_P(BlockedWrite, ASignalEndsTheRunAndNothingMoreIsWritten) {
  const BlockCase& c = GetParam();
  RunDir dir;
  ASSERT_NO_FATAL_FAILURE(PrepareBigRun(dir));
  Undrained sink;
  ASSERT_TRUE(Open(sink, c.Where, dir)) << strerror(errno);
  ChildProcess greet;
  StartProcess(greet, GreetIn(dir, sink.Given));
  sink.CloseGiven();
  ASSERT_TRUE(WaitUntilBlockedInWrite(greet.Pid, 1));
  int waiting = sink.Waiting();
  kill(greet.Pid, c.Signal);
  RunResult r;
  // A failure guard: the end comes within a second.
  ASSERT_TRUE(FinishProcessWithin(greet, 10000, r)) << "still blocked after the signal";
  EXPECT_EQ(r.ExitCode, c.ExitCode);
  EXPECT_EQ(r.Stderr, DiagnosticFor(c));
  // No "^C", no picture, no terminal sequence, no report line: nothing
  // joined what was waiting.
  EXPECT_EQ(sink.Waiting(), waiting);
  ExpectTheNextRunWorks(dir);
}

std::vector<BlockCase> AllCases() {
  std::vector<BlockCase> cases;
  for (Sink sink : {Sink::Pipe, Sink::Fifo, Sink::Terminal})
    for (BlockCase c : {BlockCase{sink, SIGTERM, 143}, BlockCase{sink, SIGHUP, 129},
                        BlockCase{sink, SIGQUIT, 131}, BlockCase{sink, SIGINT, 255}})
      cases.push_back(c);
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Sinks, BlockedWrite, testing::ValuesIn(AllCases()), CaseName);

// The race: the signal comes after every check, right before the write that
// then waits for good (a preloaded library raises it there). The end's
// ticks interrupt that write too; it is the last one made to the pipe,
// standard error's line included when it is the same pipe.
class SignalJustBeforeTheWrite : public testing::TestWithParam<BlockCase> {};

TEST_P(SignalJustBeforeTheWrite, StillEndsTheRun) {
  const BlockCase& c = GetParam();
  RunDir dir;
  ASSERT_NO_FATAL_FAILURE(PrepareBigRun(dir));
  Undrained sink;
  ASSERT_TRUE(Open(sink, c.Where, dir));
  ChildProcess greet;
  StartProcess(greet, GreetIn(dir, sink.Given,
                              {std::string("LD_PRELOAD=") + WRITE_SIGNAL_LIBRARY, "GREET_SHIM_WRITE_FD=1",
                               "GREET_SHIM_WRITE_SIGNAL=" + std::to_string(c.Signal),
                               "GREET_SHIM_WRITE_LOG=" + (dir / "writes")},
                              c.Where == Sink::SharedPipe));
  sink.CloseGiven();
  RunResult r;
  ASSERT_TRUE(FinishProcessWithin(greet, 10000, r)) << "blocked for good";
  EXPECT_EQ(r.ExitCode, c.ExitCode);
  EXPECT_EQ(r.Stderr, DiagnosticFor(c));
  EXPECT_EQ(ReadFile(dir / "writes"), "1\n");
  ExpectTheNextRunWorks(dir);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalJustBeforeTheWrite,
                         testing::Values(BlockCase{Sink::Pipe, SIGTERM, 143},
                                         BlockCase{Sink::Pipe, SIGHUP, 129},
                                         BlockCase{Sink::Pipe, SIGQUIT, 131},
                                         BlockCase{Sink::Pipe, SIGINT, 255},
                                         BlockCase{Sink::SharedPipe, SIGTERM, 143},
                                         BlockCase{Sink::SharedPipe, SIGHUP, 129}),
                         CaseName);

// A reader that is slow but live: it reads nothing until greet has been
// kept waiting past one of the end's ticks, then takes the bulletin in
// 128-byte pieces. SIGTERM comes right before the write that finds the pipe
// full (the write-signal shim raises it there); that write waits for the
// reader, is not given up at the tick, and the run ends at the next piece
// within a second: standard output is the bulletin up to that write's end,
// a 128-byte boundary, never cut inside a piece.
TEST(SlowReader, ATerminationEndsAfterTheWriteUnderWay) {
  RunDir dir;
  ASSERT_NO_FATAL_FAILURE(PrepareBigRun(dir));
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  int capacity = fcntl(ends[0], F_GETPIPE_SZ);
  ASSERT_GT(capacity, 0);
  // Standard output's 128-byte writes fill the pipe: the next one waits.
  const int waits = capacity / 128 + 1;
  ChildProcess greet;
  StartProcess(greet, GreetIn(dir, ends[1],
                              {std::string("LD_PRELOAD=") + WRITE_SIGNAL_LIBRARY, "GREET_SHIM_WRITE_FD=1",
                               "GREET_SHIM_WRITE_AT=" + std::to_string(waits),
                               "GREET_SHIM_WRITE_SIGNAL=" + std::to_string(SIGTERM),
                               "GREET_SHIM_WRITE_LOG=" + (dir / "writes")}));
  close(ends[1]);
  // The write interrupted by a tick, and greet waiting for room to go on.
  std::vector<long> polls = {SYS_ppoll};
#ifdef SYS_poll
  polls.push_back(SYS_poll);
#endif
  bool waited = WaitUntilSleepingIn(greet.Pid, polls);
  auto waiting = std::chrono::steady_clock::now();
  std::string out;
  char piece[128];
  for (ssize_t n; (n = read(ends[0], piece, sizeof piece)) > 0;) out.append(piece, std::size_t(n));
  close(ends[0]);
  RunResult r;
  ASSERT_TRUE(FinishProcessWithin(greet, 10000, r)) << "no end after the signal";
  auto ended = std::chrono::steady_clock::now();
  EXPECT_TRUE(waited) << "the write was given up instead of waiting for the reader";
  EXPECT_LT(ended - waiting, std::chrono::seconds(1));
  EXPECT_EQ(r.ExitCode, 143);
  EXPECT_EQ(r.Stderr, DiagnosticFor(BlockCase{Sink::Pipe, SIGTERM, 143}));
  EXPECT_EQ(out.size(), std::size_t(waits) * 128);
  RunResult whole = RunProcess(GreetIn(dir, -1));
  ASSERT_EQ(whole.ExitCode, 0) << whole.Stderr;
  ASSERT_GT(whole.Stdout.size(), out.size());
  EXPECT_EQ(out, whole.Stdout.substr(0, out.size()));
  // The write under way, interrupted by the tick and made again once the
  // reader made room, and none after it.
  EXPECT_EQ(ReadFile(dir / "writes"), "2\n");
}

// Ctrl-C on `greet | reader` ends the reader too, and greet's next write to
// the pipe fails (EPIPE): the noted break, not the failure it caused, is
// the end, 255 with no line. A termination signal sent to both ends the
// same way with its own code and line.
TEST(BrokenPipe, ASignalThatEndedTheReaderIsTheEnd) {
  for (BlockCase c : {BlockCase{Sink::Pipe, SIGINT, 255}, BlockCase{Sink::Pipe, SIGTERM, 143}}) {
    SCOPED_TRACE(sigabbrev_np(c.Signal));
    RunDir dir;
    ASSERT_NO_FATAL_FAILURE(PrepareBigRun(dir));
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    close(ends[0]);  // the reader is gone
    RunResult r = RunProcess(GreetIn(dir, ends[1],
                                     {std::string("LD_PRELOAD=") + WRITE_SIGNAL_LIBRARY,
                                      "GREET_SHIM_WRITE_FD=1", "GREET_SHIM_WRITE_AT=1",
                                      "GREET_SHIM_WRITE_SIGNAL=" + std::to_string(c.Signal)}));
    close(ends[1]);
    EXPECT_EQ(r.ExitCode, c.ExitCode);
    EXPECT_EQ(r.Stderr, DiagnosticFor(c));
    ExpectTheNextRunWorks(dir);
  }
}

// The display file is a device that blocks (another terminal that nothing
// reads), and the terminal is standard output: the terminal still gets the
// whole end, the "^C" of a break included, and is put back.
class BlockedDisplayFile : public TerminalCapture {};

TEST_F(BlockedDisplayFile, TheTerminalStillGetsTheEnd) {
  const std::string restore = "\x1b[0m\x1b[?25h\x1b[?7h";
  for (BlockCase c : {BlockCase{Sink::Fifo, SIGINT, 255}, BlockCase{Sink::Fifo, SIGTERM, 143}}) {
    SCOPED_TRACE(sigabbrev_np(c.Signal));
    // The display file is a device that blocks: a second terminal whose
    // other end is never read (a FIFO as the display file is refused).
    PseudoTerminal other;
    ASSERT_TRUE(OpenPseudoTerminal(other));
    const char* device = ptsname(other.Master);
    ASSERT_NE(device, nullptr);
    RunDir dir;
    ASSERT_NO_FATAL_FAILURE(PrepareBigRun(dir, device));
    SizeAndLocale(80, 25, "C.UTF-8");
    ChildProcess greet;
    StartProcess(greet, GreetIn(dir, terminal_.Slave));
    ASSERT_TRUE(WaitUntilBlockedInWrite(greet.Pid, -1));
    Sent();  // the screen so far
    kill(greet.Pid, c.Signal);
    RunResult r;
    ASSERT_TRUE(FinishProcessWithin(greet, 10000, r)) << "still blocked after the signal";
    EXPECT_EQ(r.ExitCode, c.ExitCode);
    std::string end = Sent();
    // "^C", perhaps with a cursor move between its cells.
    static const std::regex caretC("\\^(\x1b\\[[0-9;?]*[A-Za-z])*C");
    EXPECT_EQ(std::regex_search(end, caretC), c.Signal == SIGINT) << end;
    ASSERT_GE(end.size(), restore.size());
    EXPECT_EQ(end.substr(end.size() - restore.size()), restore);
  }
}

}  // namespace
