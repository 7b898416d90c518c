// Ctrl-Break and the termination signals: noted by the handlers, acted on
// where the program can end cleanly through its exit chain.
#include "platform/break_signals.h"

#include <csignal>

#include "platform/console.h"
#include "platform/runtime.h"

static volatile std::sig_atomic_t BreakPressed = 0;
static volatile std::sig_atomic_t TerminationSignal = 0;

static void NoteSignal(int signal) {
  if (signal == SIGINT)
    BreakPressed = 1;
  else
    TerminationSignal = signal;
}

void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  // Restarted system calls keep file operations whole; a pause is woken
  // anyway (ppoll is never restarted).
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

void CheckTermination() {
  if (int signal = TerminationSignal) {
    TerminationSignal = 0;
    BreakPressed = 0;
    Halt(128 + signal);
  }
}

void CheckBreak() {
  CheckTermination();
  if (BreakPressed) {
    BreakPressed = 0;
    ConsoleWriteUnchecked("^C\r\n");
    Halt(255);
  }
}

bool SignalPending() { return BreakPressed || TerminationSignal; }

void ClearPendingSignals() {
  BreakPressed = 0;
  TerminationSignal = 0;
}
