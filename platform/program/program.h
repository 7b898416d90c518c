// The composition root of the platform: the standard descriptors and files,
// the signal handlers, and running a program body from its start to the
// report line.
#pragma once

#include "platform/io/text_file.h"

// The standard input and output, bound to the console while a program runs.
extern TextFile StandardInput;
extern TextFile StandardOutput;

struct ProgramState {
  bool SignalHandlersInstalled = false;
};

extern ProgramState ProgramSetUp;

// Opens /dev/null on any of descriptors 0, 1 and 2 that the program was
// started without, so that no file the program opens takes their place and
// receives what is meant for the screen.
void ReserveStandardDescriptors();

// Installs the handlers that note SIGINT, SIGTERM and SIGHUP and ignores
// SIGPIPE; once per program (again only after ProgramSetUp is reset).
void InstallSignalHandlers();

// Runs a program body: the signal handlers (if not yet installed) and the
// standard files bound to the console, then the body, then whatever end the
// body reached: the exit chain, closing the standard files, the end of the
// terminal view, and the report line of a run-time error on file descriptor
// 1. Returns the exit code; the body returning counts as Halt(0).
int RunProgram(void (*body)());
