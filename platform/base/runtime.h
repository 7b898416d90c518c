// The run-time core: the exit chain, the program's end (normal or by a
// run-time error), the report line and the sticky file-operation result.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>

#include "platform/base/failure.h"

// The place of a run-time error, printed as SSSS:OOOO.
struct ErrorPlace {
  std::uint16_t Segment = 0;
  std::uint16_t Offset = 0;
};

// A handler of the exit chain. A handler joins by remembering the current
// Runtime.ExitHandler and putting itself in its place; when it runs it first
// puts the remembered one back, so that the chain goes on to it.
using ExitProcedure = void (*)();

struct RunState {
  ExitProcedure ExitHandler = nullptr;
  // Set while the program ends: the exit code, whether a run-time error
  // ends it, and the failure that ended it, handed over with the end itself
  // (no code when the end had none).
  int ExitCode = 0;
  bool RunErrorRaised = false;
  ErrorPlace RunErrorPlace;
  Failure EndFailure;
  // Nothing, or the first failed file operation's failure, which later file
  // operations see and skip on until it is checked.
  Failure FileResult;
};

extern RunState Runtime;

// The run state of a program's start: no handler chained, no end, no failure kept.
void ResetRuntime();

// Thrown by Halt and RunError, caught only where a program's steps are run
// (RunEndStep); the code and place are already in Runtime when it is thrown.
struct ProgramEnd {};

// A stable place for a call site: the same file name (without directories),
// line and column give the same place in every build.
ErrorPlace PlaceOf(const std::source_location& where);

// Normal end with an exit code: unwinds to the step being run.
[[noreturn]] void Halt(int code);

// End by a run-time error: like Halt, and the report line is printed after
// the exit chain has run. The failure, when there is one to tell, goes with
// the end (Runtime.EndFailure).
[[noreturn]] void RunError(int code,
                           const std::source_location& where = std::source_location::current());
[[noreturn]] void RunErrorFor(const Failure& failure,
                              const std::source_location& where = std::source_location::current());

// Runs one step of a program, taking a Halt or RunError inside it as the
// program's end (the latest end wins).
template <typename Step>
void RunEndStep(Step step) {
  try {
    step();
  } catch (const ProgramEnd&) {
  }
}

// Runs every handler of the exit chain once, newest first; a Halt or
// RunError inside a handler becomes the new end and the chain goes on.
void RunExitChain();

// "Runtime error 002 at 1A2B:3C4D." followed by CR LF.
std::string RunErrorReportLine(int code, ErrorPlace place);

// Keeps a failure (of a code alone, or a whole one) unless one is kept
// already: the first failure of a line is the one told.
void SetFileResult(int code);
void SetFileFailure(const Failure& failure);
// Whether a failure is kept.
inline bool FileFailed() { return Runtime.FileResult.Code != 0; }
// The kept failure (none when nothing failed), which is cleared: the caller
// deals with it.
Failure TakeFileResult();
// A new run's end state: no exit code, no run-time error, no failure kept;
// the exit chain stays as it is.
void ClearRunEnd();

// Ends the program with a run-time error if a file operation failed since the
// last check; the result is cleared by the check.
[[noreturn]] void EndForFileResult(const std::source_location& where);
inline void CheckFileResult(const std::source_location& where = std::source_location::current()) {
  if (FileFailed()) EndForFileResult(where);
}
