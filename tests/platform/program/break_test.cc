// Ctrl-Break and the termination signals, acted on through RunProgram.
#include "platform/base/signal_notes.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/base/runtime.h"
#include "platform/io/console.h"
#include "platform/io/pause.h"
#include "platform/pc/video_adapter.h"
#include "platform/program/program.h"
#include "tests/support/screen_cells.h"

// The bodies given to RunProgram are lambdas without captures, so they report back through static
// storage like this.
static bool ReachedAfterSignal;

class BreakTest : public ::testing::Test {
 protected:
  void SetUp() override { ReachedAfterSignal = false; }
};

TEST_F(BreakTest, CtrlBreakAtAConsoleWriteWritesCaretCAndEndsWith255) {
  int code = RunProgram([] {
    ConsoleStartup();
    MoveCursor(1, 3);
    ConsoleWrite("abc");
    // raise returns only after the handler has run, but the handler merely notes the signal. The
    // next ConsoleWrite puts out its text first and then acts on the break, which is why "x" comes
    // before "^C".
    raise(SIGINT);
    ConsoleWrite("x");
    ReachedAfterSignal = true;
  });
  EXPECT_EQ(code, 255);
  EXPECT_FALSE(Runtime.RunErrorRaised);
  EXPECT_FALSE(ReachedAfterSignal);
  EXPECT_EQ(RowText(3, 1, 7), "abcx^C ");
  EXPECT_EQ(Adapter.CursorColumn[0], 0);  // the line end after "^C"
  // Adapter counts rows from 0 while MoveCursor and RowText count from 1, so 3 here is the row
  // below the one written.
  EXPECT_EQ(Adapter.CursorRow[0], 3);
}

TEST_F(BreakTest, CtrlBreakWaitsForTheNextConsoleWrite) {
  int code = RunProgram([] {
    ConsoleStartup();
    raise(SIGINT);
    EXPECT_TRUE(SignalPending());
    CheckTermination();  // a file operation leaves a break for the console
    FlushConsole();
    ReachedAfterSignal = true;
    // The line end is carried out before the break, so "^C" lands at the start of row 2.
    ConsoleLineEnd();
    ADD_FAILURE() << "the break was not acted on";
  });
  EXPECT_EQ(code, 255);
  EXPECT_TRUE(ReachedAfterSignal);
  EXPECT_EQ(RowText(2, 1, 3), "^C ");
}

TEST_F(BreakTest, TerminationSignalsEndWith128PlusTheirNumberAndNoCaretC) {
  struct Case {
    int signal;
    bool atFileOperation;
  } cases[] = {{SIGTERM, false}, {SIGTERM, true}, {SIGHUP, false}, {SIGHUP, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signal);
    // Row 1 is compared in each case, so text left by the case before must be blanked.
    ResetAdapter(AdapterKind::Vga, true, 3, 80, 25);
    // A lambda can use a static local without capturing it, which keeps it convertible to a plain
    // function pointer.
    static const Case* current;
    current = &c;
    int code = RunProgram([] {
      ConsoleStartup();
      ConsoleWrite("abc");
      raise(current->signal);
      // CheckTermination ends the run at once and leaves "abc", while a console write finishes its
      // own text first and leaves "abcx". SIGTERM is 15, so its code is 143.
      if (current->atFileOperation)
        CheckTermination();
      else
        ConsoleWrite("x");
      ReachedAfterSignal = true;
    });
    EXPECT_EQ(code, 128 + c.signal);
    EXPECT_FALSE(ReachedAfterSignal);
    EXPECT_EQ(RowText(1, 1, 6), c.atFileOperation ? "abc   " : "abcx  ");
  }
}

// Sends a signal to this process from another thread after a while; the
// thread blocks it itself, so that the main thread's pause is what wakes.
static void SignalLater(int signal) {
  std::thread([signal] {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    // The delay gives the main thread time to be inside Pause when the signal comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // kill addresses the whole process, so the system delivers the signal to a thread that does
    // not block it. The thread is detached because nothing joins it, and destroying a joinable
    // std::thread would terminate the process.
    kill(getpid(), signal);
  }).detach();
}

TEST_F(BreakTest, APauseIsCutShortAndTheSignalActedOnAtOnce) {
  for (int s : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(s);
    ResetAdapter(AdapterKind::Vga, true, 3, 80, 25);
    static int sent;
    sent = s;
    auto start = std::chrono::steady_clock::now();
    int code = RunProgram([] {
      ConsoleStartup();
      SignalLater(sent);
      Pause(30000);
      ReachedAfterSignal = true;
    });
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(code, s == SIGINT ? 255 : 128 + s);
    EXPECT_FALSE(ReachedAfterSignal);
    EXPECT_LT(waited, std::chrono::seconds(10));  // nowhere near the 30 s
    EXPECT_EQ(RowText(1, 1, 2), s == SIGINT ? "^C" : "  ");
  }
}

TEST_F(BreakTest, ASignalNotedBeforeAPauseEndsItAtOnce) {
  auto start = std::chrono::steady_clock::now();
  int code = RunProgram([] {
    // The signal is already handled when the pause begins, so nothing is left to interrupt it.
    // Pause has to look at the note itself or it would sleep the full 30 seconds.
    raise(SIGHUP);
    Pause(30000);
  });
  EXPECT_EQ(code, 129);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST_F(BreakTest, APauseWithoutSignalsReturns) {
  int code = RunProgram([] {
    Pause(20);
    Pause(0);
    // A negative time must count as no wait; taken as unsigned it would be a very long one.
    Pause(-5);
    ReachedAfterSignal = true;
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(ReachedAfterSignal);
}

TEST_F(BreakTest, BrokenPipeIsIgnored) {
  int code = RunProgram([] {
    // The default action of SIGPIPE would end the process here. Being ignored, it must not be left
    // as a pending note either.
    raise(SIGPIPE);
    ReachedAfterSignal = true;
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(ReachedAfterSignal);
  EXPECT_FALSE(SignalPending());
}
