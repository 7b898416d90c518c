// Ctrl-Break (SIGINT), the termination signals (SIGTERM, SIGHUP, SIGQUIT)
// and the terminal's news (SIGCONT, SIGWINCH). The handler only notes the
// signal; the program acts on it where it can end cleanly through its exit
// chain: a termination signal before each file service, at a console write
// and in a pause; a break at a console write and in a pause (the console's
// own check); the terminal's news at the terminal view's next refresh.
#pragma once

#include <csignal>

struct SignalNotes {
  volatile std::sig_atomic_t BreakPressed = 0;
  volatile std::sig_atomic_t TerminationSignal = 0;  // its number, or 0
  volatile std::sig_atomic_t Continued = 0;  // SIGCONT: the screen must be drawn again
  volatile std::sig_atomic_t Resized = 0;    // SIGWINCH: the terminal's size changed
};

extern SignalNotes Signals;

// The handler for SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCONT and SIGWINCH:
// notes the signal and nothing else.
void NoteSignal(int signal);

// True when a signal is waiting (a pause stops waiting then).
bool SignalPending();

// True once for a noted Ctrl-Break, which is then forgotten.
bool TakeBreak();

// A noted SIGTERM, SIGHUP or SIGQUIT ends the program with 128 + its number
// (a break waits for the console's next check).
[[noreturn]] void EndForTermination();
inline void CheckTermination() {
  if (Signals.TerminationSignal) EndForTermination();
}

// Forgets noted signals, the terminal's news included.
void ClearPendingSignals();
