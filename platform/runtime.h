// The run-time: the exit chain, the program's end (normal or by a run-time
// error), the sticky file-operation result and the report line.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>

// The place of a run-time error, printed as SSSS:OOOO.
struct ErrorPlace {
  std::uint16_t Segment = 0;
  std::uint16_t Offset = 0;
};

// A stable place for a call site: the same file name (without directories),
// line and column give the same place in every build.
ErrorPlace PlaceOf(const std::source_location& where);

// The exit chain. A handler joins by remembering the current ExitHandler and
// putting itself in its place; when it runs it first puts the remembered one
// back, so that the chain goes on to it.
using ExitProcedure = void (*)();
extern ExitProcedure ExitHandler;

// Set while the program ends: the exit code, and whether a run-time error ends it.
extern int ExitCode;
extern bool RunErrorRaised;
extern ErrorPlace RunErrorPlace;

// Normal end with an exit code: unwinds to RunProgram, which runs the exit chain.
[[noreturn]] void Halt(int code);

// End by a run-time error: like Halt, and the report line is printed after the
// exit chain has run.
[[noreturn]] void RunError(int code,
                           const std::source_location& where = std::source_location::current());

// Runs a program body: start-up of the run-time (module state is the caller's
// business; the standard files are bound to the console), then the body, then
// whatever end the body reached: the exit chain, closing the standard files,
// the end of the terminal view, and the report line of a run-time error on
// file descriptor 1. Returns the exit code; the body returning counts as Halt(0).
int RunProgram(void (*body)());

// Opens /dev/null on any of descriptors 0, 1 and 2 that the program was
// started without, so that no file the program opens takes their place and
// receives what is meant for the screen.
void ReserveStandardDescriptors();

// "Runtime error 002 at 1A2B:3C4D." followed by CR LF.
std::string RunErrorReportLine(int code, ErrorPlace place);

// The sticky file-operation result: 0, or the first failure's code, which
// later file operations see and skip on until it is checked.
extern int FileResult;

// Records a failure unless one is already kept.
void SetFileResult(int code);

// Ends the program with a run-time error if a file operation failed since the
// last check; the result is cleared by the check.
void CheckFileResult(const std::source_location& where = std::source_location::current());
