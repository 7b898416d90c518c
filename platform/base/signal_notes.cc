// The signal notes: written by the handler, read by the program between its
// own steps; and the end's ticks.
#include "platform/base/signal_notes.h"

#include "platform/base/runtime.h"

SignalNotes Signals;

namespace {

// timer_settime is async-signal-safe: the handler starts the ticks itself,
// so that none can be missed between a note and the write after it.
void StartTicks() {
  if (!Signals.TickTimerMade || Signals.TicksRunning) return;
  Signals.TicksRunning = 1;
  itimerspec every{};
  every.it_value.tv_nsec = EndTickMilliseconds * 1000000L;
  every.it_interval = every.it_value;
  timer_settime(Signals.TickTimer, 0, &every, nullptr);
}

void StopTicks() {
  if (!Signals.TickTimerMade) return;
  itimerspec off{};
  timer_settime(Signals.TickTimer, 0, &off, nullptr);
  Signals.TicksRunning = 0;
}

}  // namespace

void NoteSignal(int signal) {
  switch (signal) {
    case SIGCONT: Signals.Continued = 1; return;
    case SIGWINCH: Signals.Resized = 1; return;
    case SIGINT: Signals.BreakPressed = 1; break;
    default: Signals.TerminationSignal = signal; break;
  }
  Signals.Ending = 1;
  StartTicks();
}

int EndTickSignal() { return SIGRTMIN; }

void EndTick(int) { Signals.Ticks = Signals.Ticks + 1; }

bool PrepareEndTicks() {
  if (Signals.TickTimerMade) return true;
  sigevent event{};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = EndTickSignal();
  Signals.TickTimerMade = timer_create(CLOCK_MONOTONIC, &event, &Signals.TickTimer) == 0;
  return Signals.TickTimerMade;
}

void RemoveEndTicks() {
  if (!Signals.TickTimerMade) return;
  StopTicks();
  timer_delete(Signals.TickTimer);
  Signals.TickTimerMade = false;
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
  StopTicks();
  Signals.BreakPressed = 0;
  Signals.TerminationSignal = 0;
  Signals.Continued = 0;
  Signals.Resized = 0;
  Signals.Ending = 0;
  Signals.Ticks = 0;
}
