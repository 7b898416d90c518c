// The signal notes: written by the handler, read by the program between its
// own steps.
#include "platform/base/signal_notes.h"

#include "platform/base/runtime.h"

SignalNotes Signals;

void NoteSignal(int signal) {
  switch (signal) {
    case SIGINT: Signals.BreakPressed = 1; break;
    case SIGCONT: Signals.Continued = 1; break;
    case SIGWINCH: Signals.Resized = 1; break;
    default: Signals.TerminationSignal = signal; break;
  }
}

bool SignalPending() { return Signals.BreakPressed || Signals.TerminationSignal; }

bool TakeBreak() {
  if (!Signals.BreakPressed) return false;
  Signals.BreakPressed = 0;
  return true;
}

void EndForTermination() {
  int signal = Signals.TerminationSignal;
  Signals.TerminationSignal = 0;
  Signals.BreakPressed = 0;
  Halt(128 + signal);
}

void ClearPendingSignals() {
  Signals.BreakPressed = 0;
  Signals.TerminationSignal = 0;
  Signals.Continued = 0;
  Signals.Resized = 0;
}
