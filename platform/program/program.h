// The composition root of the platform: the standard descriptors and files,
// the signal handlers, and running a program body from its start to the
// report line.
#pragma once

#include <sys/stat.h>

#include <csignal>

#include "platform/base/owner_identity.h"
#include "platform/io/text_file.h"

// The standard input and output, bound to the console while a program runs.
extern TextFile StandardInput;
extern TextFile StandardOutput;

// Every signal that InstallSignalHandlers may take over, and what it found.
inline constexpr int HandledSignalCount = 24;

struct ProgramState {
  bool SignalHandlersInstalled = false;
  struct sigaction Previous[HandledSignalCount] = {};
  bool Replaced[HandledSignalCount] = {};
  // The end's ticks (signal_notes.h).
  struct sigaction PreviousTick = {};
  bool TickReplaced = false;
};

extern ProgramState ProgramSetUp;

// Opens /dev/null on any of descriptors 0, 1 and 2 that the program was
// started without, so that no file the program opens takes their place and
// receives what is meant for the screen (and notes a missing standard
// output, to which no file may then be written).
void ReserveStandardDescriptors();

// Once per program: notes SIGINT, SIGTERM, SIGHUP, SIGQUIT (which interrupt
// a write that waits, and start the end's ticks), SIGCONT and SIGWINCH;
// ignores SIGPIPE and SIGXFSZ (a write then fails and is
// reported); SIGTSTP puts the terminal back before the stop; the fatal
// signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS,
// SIGXCPU, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF) put the terminal
// back and remove an unfinished replacement file before their default
// action, unless built with GREET_NO_FATAL_HANDLERS (the sanitizers' own
// reports need them). A signal found ignored at start (nohup, a background
// job) stays ignored.
void InstallSignalHandlers();
// Puts back what InstallSignalHandlers found (tests).
void UninstallSignalHandlers();
// Counts the handlers as installed without installing them, so that
// RunProgram leaves in place those it finds (a fuzzer's own).
void LeaveSignalHandlers();
// The standard files unbound and the signal handlers put back as they were
// found: the state of a program's start.
void ResetProgram();

// What became of the run's identity before it started.
struct RunIdentity {
  OwnerOutcome Outcome;      // Stayed when not run as root
  bool Unseen = false;       // the run directory could not be looked at (Outcome.Error)
  struct stat Directory {};  // its status, as looked at once
};

// Before any file of the run is opened: the run directory fixed
// (path_walk.h), and run as root in one that another account owns, that
// account taken for good (owner_identity.h). A refusal or a failure is
// the caller's to tell, and ends the run with 5 before anything is read.
RunIdentity TakeRunIdentity();

// Chains the end of the terminal view (the screen's picture off a terminal)
// into the exit chain, so that the handlers chained before it (the
// diagnosis of a program's end) see whether the picture was written.
void ChainScreenEnd();

// Runs a program body: the run directory and account fixed for it
// (path_walk.h, file_trust.h), the signal handlers (if not yet installed)
// and the standard files bound to the console, then the body, then
// whatever end the body reached: the exit chain, the removal of an
// unfinished replacement file, the release of held locks, closing the
// standard files, the end of the terminal view, and the report line of a
// run-time error on file descriptor 1. Returns the exit code; the body
// returning counts as Halt(0).
int RunProgram(void (*body)());
