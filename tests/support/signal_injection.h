// A signal at every system call of a run, one run per call: strace traces
// the command once and lists each call and how many times it comes, then
// the command runs again once for each (call, occurrence), in a fresh
// directory each time, with strace sending the signal as that call is
// entered (-e inject=CALL:signal=SIG:when=N). The signal is delivered as
// the call returns to the program, or where the program unblocks it when
// it is held: every point between two calls of the run is met once.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/support/process.h"

struct InjectionPoint {
  std::string Call;    // as strace names it (openat, rt_sigprocmask)
  int Occurrence = 0;  // its number among that call's in one process, from 1
};

struct SignalInjection {
  // Makes a fresh directory (dir, empty, the test's to fill) ready for one
  // run and gives the command to run: Args (Args[0] looked up in PATH), Env
  // (the whole environment, empty for the test's own), Dir (empty for dir),
  // Unprivileged (dir is root's 0700: opening it to nobody is Prepare's);
  // standard input is /dev/null. The traced run and every injected one get
  // a directory of their own. A wrapper that the signal can kill before it
  // cleans up (faketime leaves its semaphores in /dev/shm) is better
  // replaced by its library in LD_PRELOAD.
  std::function<Command(const std::string& dir)> Prepare;
  int Signal = 15;
  // strace's call set for the listing (-e trace=), "" for every call: a
  // shorter list for a long run, when only those calls can matter.
  std::string Calls;
  int Parallel = 0;  // runs at once; 0 for the processors
};

struct InjectedRun {
  InjectionPoint At;
  std::string Dir;  // where it ran, as it left it
  RunResult Result;  // as the command ended (strace ends as it does)
};

struct InjectionSummary {
  // Why the runs could not be made (strace missing, ptrace refused); empty
  // when they were.
  std::string Skip;
  RunResult Traced;                   // the run without a signal
  std::vector<InjectionPoint> Points;  // every call of it, in order of first appearance
};

// The calls of a trace that strace -f -o wrote, each of them as often as
// the process that made it most often made it, in order of first
// appearance (tested on its own).
std::vector<InjectionPoint> ListCalls(const std::string& trace);

// The whole thing: the traced run, then a run per point, several at once;
// check gets each on the test's own thread, in the listing's order, while
// its directory is still there. The leak check of a sanitizer build is
// turned off in ASAN_OPTIONS (it cannot run under ptrace); the LD_
// variables reach the program through strace's -E, not strace itself.
InjectionSummary InjectAtEveryCall(const SignalInjection& injection,
                                   const std::function<void(const InjectedRun&)>& check);
