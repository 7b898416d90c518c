// A program run's end: exit codes, the exit chain, the report line, the
// sticky file result and the heap's budget, run in-process through
// RunProgram.
#include "platform/program/program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/base/heap.h"
#include "platform/base/runtime.h"
#include "platform/io/text_file.h"
#include "tests/support/heap_budget.h"

namespace {

// What the exit handlers did, in order.
std::string Trace;

// The exit handlers and run bodies are plain functions without captures, so what they record goes
// into namespace-scope variables that outlive a single test.
class RuntimeTest : public testing::Test {
 protected:
  // Without this, letters left by an earlier test's handlers would stand in front of this test's
  // own.
  void SetUp() override { Trace.clear(); }

  // Runs a body with file descriptor 1 captured.
  int Run(void (*body)(), std::string& out) {
    // Capture spans the whole of RunProgram, because the handlers and the report line write after
    // the body has ended.
    testing::internal::CaptureStdout();
    int code = RunProgram(body);
    out = testing::internal::GetCapturedStdout();
    return code;
  }
};

// Three handlers that join the chain in the usual way. Each writes its letter
// to file descriptor 1, so the order against the report line shows.
ExitProcedure SavedA, SavedB, SavedC;
// Calls write directly, so a letter can't wait in a stdio buffer and come out later than it was
// noted.
void Note(const char* letter) {
  Trace += letter;
  (void)!write(STDOUT_FILENO, letter, 1);
}
void HandlerA() { Runtime.ExitHandler = SavedA; Note("A"); }
void HandlerB() { Runtime.ExitHandler = SavedB; Note("B"); }
void HandlerC() { Runtime.ExitHandler = SavedC; Note("C"); }
// Each step must save the current handler before replacing it. Afterwards SavedC is HandlerB,
// SavedB is HandlerA, and SavedA is whatever was there before, so the handlers run C, B, A.
void JoinAll() {
  SavedA = Runtime.ExitHandler; Runtime.ExitHandler = HandlerA;
  SavedB = Runtime.ExitHandler; Runtime.ExitHandler = HandlerB;
  SavedC = Runtime.ExitHandler; Runtime.ExitHandler = HandlerC;
}

// Set inside a run and read after it, so the expected report line can be built from the same place
// that was passed to RunError or CheckFileResult.
std::source_location FailingSite;

TEST_F(RuntimeTest, BodyReturningIsANormalEndWithCodeZero) {
  std::string out;
  EXPECT_EQ(Run([] {}, out), 0);
  EXPECT_EQ(out, "");
  EXPECT_FALSE(Runtime.RunErrorRaised);
}

TEST_F(RuntimeTest, HaltEndsWithItsCodeAndNoReport) {
  // Static because a lambda that captures can't be passed as a plain function pointer; it is
  // therefore reset by hand for repeated runs.
  static bool reachedAfterHalt;
  reachedAfterHalt = false;
  std::string out;
  EXPECT_EQ(Run([] { Halt(7); reachedAfterHalt = true; }, out), 7);
  EXPECT_FALSE(reachedAfterHalt);
  EXPECT_EQ(out, "");
}

TEST_F(RuntimeTest, RunErrorPrintsTheReportLineAndEndsWithTheCode) {
  std::string out;
  int code = Run([] {
    FailingSite = std::source_location::current();
    RunError(106, FailingSite);
  }, out);
  EXPECT_EQ(code, 106);
  EXPECT_TRUE(Runtime.RunErrorRaised);
  EXPECT_EQ(out, RunErrorReportLine(106, PlaceOf(FailingSite)));
  EXPECT_EQ(out.substr(0, 21), "Runtime error 106 at ");
  // The 21 characters checked above leave 12 for the place and the line's ending.
  EXPECT_EQ(out.size(), 33u);
}

TEST_F(RuntimeTest, ExitChainRunsNewestFirstAtANormalEnd) {
  std::string out;
  EXPECT_EQ(Run([] { JoinAll(); }, out), 0);
  EXPECT_EQ(Trace, "CBA");
  EXPECT_EQ(out, "CBA");
  // HandlerA, the last to run, put back SavedA, which was null when the chain was joined.
  EXPECT_EQ(Runtime.ExitHandler, nullptr);
}

TEST_F(RuntimeTest, ExitChainRunsBeforeTheReportLine) {
  std::string out;
  int code = Run([] {
    JoinAll();
    FailingSite = std::source_location::current();
    RunError(2, FailingSite);
  }, out);
  EXPECT_EQ(code, 2);
  EXPECT_EQ(out, "CBA" + RunErrorReportLine(2, PlaceOf(FailingSite)));
}

TEST_F(RuntimeTest, HaltInAHandlerReplacesTheEndAndTheChainGoesOn) {
  std::string out;
  int code = Run([] {
    SavedA = Runtime.ExitHandler; Runtime.ExitHandler = HandlerA;
    SavedB = Runtime.ExitHandler;
    // The restore has to come before Halt, which doesn't return. RunError(5) starts the end, this
    // handler notes H and changes the code to 9, and then HandlerA still runs.
    Runtime.ExitHandler = [] { Runtime.ExitHandler = SavedB; Note("H"); Halt(9); };
    RunError(5);
  }, out);
  EXPECT_EQ(code, 9);
  EXPECT_FALSE(Runtime.RunErrorRaised);
  EXPECT_EQ(out, "HA");  // the report of the replaced run-time error is gone
}

TEST_F(RuntimeTest, RunErrorInAHandlerIsReportedAfterTheChain) {
  std::string out;
  int code = Run([] {
    SavedA = Runtime.ExitHandler; Runtime.ExitHandler = HandlerA;
    SavedB = Runtime.ExitHandler;
    // This handler notes no letter, so the output holds only HandlerA's "A" ahead of the report.
    Runtime.ExitHandler = [] {
      Runtime.ExitHandler = SavedB;
      FailingSite = std::source_location::current();
      RunError(203, FailingSite);
    };
  }, out);
  EXPECT_EQ(code, 203);
  EXPECT_EQ(out, "A" + RunErrorReportLine(203, PlaceOf(FailingSite)));
}

TEST_F(RuntimeTest, FirstFileFailureIsKeptAndCheckedAsARunError) {
  std::string out;
  int code = Run([] {
    CheckFileResult();  // nothing failed: no end
    SetFileResult(3);
    // The second failure doesn't overwrite the first: 3 stays, and 3 becomes the exit code.
    SetFileResult(5);
    EXPECT_EQ(Runtime.FileResult.Code, 3);
    FailingSite = std::source_location::current();
    CheckFileResult(FailingSite);
  }, out);
  EXPECT_EQ(code, 3);
  EXPECT_EQ(Runtime.FileResult.Code, 0);
  EXPECT_EQ(out, RunErrorReportLine(3, PlaceOf(FailingSite)));
}

TEST_F(RuntimeTest, EachRunStartsAfresh) {
  std::string out;
  EXPECT_EQ(Run([] { RunError(100); }, out), 100);
  // Set between runs, this must be gone when the next body starts, or CheckFileResult there would
  // end the run with 104.
  SetFileResult(104);
  EXPECT_EQ(Run([] { CheckFileResult(); }, out), 0);
  EXPECT_EQ(out, "");
  EXPECT_FALSE(Runtime.RunErrorRaised);
}

TEST_F(RuntimeTest, StandardFilesAreBoundToTheConsoleAndClosedAtTheEnd) {
  // Copied while the body runs, because both files are already closed when RunProgram returns.
  static TextDevice inputDevice, outputDevice;
  static TextMode inputMode, outputMode;
  std::string out;
  EXPECT_EQ(Run([] {
    inputDevice = StandardInput.Device;
    outputDevice = StandardOutput.Device;
    inputMode = StandardInput.Mode;
    outputMode = StandardOutput.Mode;
  }, out), 0);
  EXPECT_EQ(inputDevice, TextDevice::Console);
  EXPECT_EQ(outputDevice, TextDevice::Console);
  EXPECT_EQ(inputMode, TextMode::Input);
  EXPECT_EQ(outputMode, TextMode::Output);
  EXPECT_EQ(StandardInput.Mode, TextMode::Closed);
  EXPECT_EQ(StandardOutput.Mode, TextMode::Closed);
  // The descriptors stay open for what is written after the end.
  EXPECT_NE(fcntl(STDIN_FILENO, F_GETFD), -1);
  EXPECT_NE(fcntl(STDOUT_FILENO, F_GETFD), -1);
}

// The heap beyond its budget, in a program run.
TEST_F(HeapTest, ABlockBeyondTheBudgetEndsWithRunError203) {
  testing::internal::CaptureStdout();
  int code = RunProgram([] {
    Kept[0] = HeapGet(600);
    // This call ends the run before the assignment happens, so Kept[1] stays null, while the first
    // 600 bytes are still counted as in use afterwards.
    Kept[1] = HeapGet(600);  // 1200 bytes would be in use
  });
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(code, 203);
  EXPECT_NE(Kept[0], nullptr);
  EXPECT_EQ(Kept[1], nullptr);
  EXPECT_EQ(out.substr(0, 21), "Runtime error 203 at ");
  EXPECT_EQ(HeapInUse(), base_ + 600);
}

TEST_F(HeapTest, ReleasedBytesCanBeHadAgain) {
  EXPECT_EQ(RunProgram([] {
    Kept[0] = HeapGet(600);
    // Without this release the next 600 would make 1200 and end the run with 203. With it, 600 +
    // 400 = 1000 just fits, so the limit itself is allowed.
    HeapRelease(Kept[0], 600);
    Kept[0] = HeapGet(600);
    Kept[1] = HeapGet(400);  // exactly the budget
    HeapRelease(Kept[1], 400);
    Kept[1] = nullptr;
  }), 0);
}

}  // namespace
