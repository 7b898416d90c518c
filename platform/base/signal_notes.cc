// The signal notes: written by the handler, read by the program between its
// own steps.
#include "platform/base/signal_notes.h"

#include "platform/base/runtime.h"

SignalNotes Signals;

void NoteSignal(int signal) {
  if (signal == SIGINT)
    Signals.BreakPressed = 1;
  else
    Signals.TerminationSignal = signal;
}

bool SignalPending() { return Signals.BreakPressed || Signals.TerminationSignal; }

bool TakeBreak() {
  if (!Signals.BreakPressed) return false;
  Signals.BreakPressed = 0;
  return true;
}

void CheckTermination() {
  if (int signal = Signals.TerminationSignal) {
    Signals.TerminationSignal = 0;
    Signals.BreakPressed = 0;
    Halt(128 + signal);
  }
}

void ClearPendingSignals() {
  Signals.BreakPressed = 0;
  Signals.TerminationSignal = 0;
}
