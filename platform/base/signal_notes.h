// Ctrl-Break (SIGINT) and the termination signals (SIGTERM, SIGHUP). The
// handler only notes the signal; the program acts on it where it can end
// cleanly through its exit chain: a termination signal before each file
// service, at a console write and in a pause; a break at a console write and
// in a pause (the console's own check).
#pragma once

#include <csignal>

struct SignalNotes {
  volatile std::sig_atomic_t BreakPressed = 0;
  volatile std::sig_atomic_t TerminationSignal = 0;  // its number, or 0
};

extern SignalNotes Signals;

// The handler for SIGINT, SIGTERM and SIGHUP: notes the signal and nothing else.
void NoteSignal(int signal);

// True when a signal is waiting (a pause stops waiting then).
bool SignalPending();

// True once for a noted Ctrl-Break, which is then forgotten.
bool TakeBreak();

// A noted SIGTERM or SIGHUP ends the program with 128 + its number (a break
// waits for the console's next check).
void CheckTermination();

// Forgets noted signals.
void ClearPendingSignals();
