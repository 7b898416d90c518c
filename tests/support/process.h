// Running a program from a test: standard input from /dev/null (or a given
// descriptor), standard output (and standard error, unless kept) into files
// read back at its end.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

struct Command {
  std::vector<std::string> Args;  // Args[0] is looked up in PATH
  std::string Dir;                // where it runs; empty for the test's own directory
  std::vector<std::string> Env;   // its whole environment; empty for the test's own
  bool KeepStderr = false;        // standard error stays the test's own (sanitizer reports)
  int InputFd = -1;               // standard input from this descriptor instead of /dev/null
  bool Unprivileged = false;      // run as nobody when the test runs as root (unprivileged.h)
  int StdoutFd = -1;              // a descriptor for standard output instead of a file
  int StderrFd = -1;              // the same for standard error (KeepStderr aside)
};

struct RunResult {
  int Status = -1;    // as waitpid gave it; -1 when the wait failed
  int ExitCode = -1;  // the exit code, or 128 + the signal that ended it
  std::string Stdout;
  std::string Stderr;
};

// A started program. One never finished is killed and waited for when the
// object goes (a test that stopped half way).
struct ChildProcess {
  pid_t Pid = -1;
  TempDir Output;  // where its standard output and error go
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
};

// The file that runs for a program name: as given when it holds a slash,
// else the first executable of that name in PATH; "" when there is none.
std::string ProgramPath(const std::string& name);

// Throws when the program cannot be started at all, naming a program that
// is not installed; an exec that fails ends the child with 127.
void StartProcess(ChildProcess& p, const Command& command);
// Waits for the end, then reads its output.
RunResult FinishProcess(ChildProcess& p);
RunResult RunProcess(const Command& command);

// Polls (bounded, about ten seconds) until the file holds a process id, as
// a program writes it once it waits; 0 when it never does.
int WaitForPidFile(const std::string& path);

// Waits at most `milliseconds` for the end; false, the process still
// running, when it has not come by then.
bool FinishProcessWithin(ChildProcess& p, int milliseconds, RunResult& result);

// Polls (bounded, about ten seconds) until the process sleeps inside a
// write to descriptor fd (any descriptor when fd is negative), as
// /proc/PID/syscall shows it: a write that waits for its pipe or terminal
// to take the bytes. False when it never does.
bool WaitUntilBlockedInWrite(pid_t pid, int fd);

// The same for a sleep inside any of the system calls (their numbers); false
// as well, at once, when the process (a child of the test's) ends first.
bool WaitUntilSleepingIn(pid_t pid, const std::vector<long>& calls);
