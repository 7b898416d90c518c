// Ctrl-Break (SIGINT), the termination signals (SIGTERM, SIGHUP, SIGQUIT)
// and the terminal's news (SIGCONT, SIGWINCH). The handler only notes the
// signal; the program acts on it where it can end cleanly through its exit
// chain: a termination signal before each file service, at a console write
// and in a pause; a break at a console write and in a pause (the console's
// own check); the terminal's news at the terminal view's next refresh.
//
// A break or a termination signal also starts the end's ticks: a timer
// whose signal comes every EndTickMilliseconds from then on, so that a
// write to a pipe or a terminal that does not drain, entered just after the
// note, is interrupted all the same (full_write.h gives such a write up).
#pragma once

#include <time.h>

#include <csignal>

inline constexpr int EndTickMilliseconds = 100;

struct SignalNotes {
  volatile std::sig_atomic_t BreakPressed = 0;
  volatile std::sig_atomic_t TerminationSignal = 0;  // its number, or 0
  volatile std::sig_atomic_t Continued = 0;  // SIGCONT: the screen must be drawn again
  volatile std::sig_atomic_t Resized = 0;    // SIGWINCH: the terminal's size changed
  // A break or a termination was noted: the run is ending. Stays set after
  // the note itself is taken, for the whole of the end.
  volatile std::sig_atomic_t Ending = 0;
  // The end's ticks so far, and their timer (made by PrepareEndTicks).
  volatile std::sig_atomic_t Ticks = 0;
  volatile std::sig_atomic_t TicksRunning = 0;
  bool TickTimerMade = false;
  timer_t TickTimer{};
};

extern SignalNotes Signals;

// The handler for SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCONT and SIGWINCH:
// notes the signal, and for a break or a termination starts the ticks.
void NoteSignal(int signal);

// The signal of the end's ticks, and its handler, which counts them.
int EndTickSignal();
void EndTick(int signal);
// Makes the ticks' timer (the handler of EndTickSignal must be in place
// first); false when it cannot be made, and a write then waits as it would.
bool PrepareEndTicks();
// Stops the ticks and removes their timer.
void RemoveEndTicks();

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

// Forgets noted signals, the terminal's news included, and stops the ticks.
void ClearPendingSignals();
