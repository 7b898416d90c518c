// The console's pause: a wait that a break or a termination signal cuts
// short. The terminal's news (a continue after a stop, a new size) wakes it
// to draw the screen again, and the wait goes on to the same deadline: the
// monotonic clock runs on while the process is stopped, so time stopped
// counts as spent.
#include "platform/io/pause.h"

#include <poll.h>
#include <signal.h>
#include <time.h>

#include "platform/base/signal_notes.h"
#include "platform/io/console.h"

static long long NowNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000000LL + now.tv_nsec;
}

void Pause(int milliseconds) {
  FlushConsole();
  // The signals stay blocked except inside ppoll, so one arriving between
  // the check and the wait still wakes it.
  sigset_t blocked, original;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGINT);
  sigaddset(&blocked, SIGTERM);
  sigaddset(&blocked, SIGHUP);
  sigaddset(&blocked, SIGQUIT);
  sigaddset(&blocked, SIGTSTP);
  sigaddset(&blocked, SIGCONT);
  sigaddset(&blocked, SIGWINCH);
  sigprocmask(SIG_BLOCK, &blocked, &original);
  long long end = NowNanoseconds() + (long long)(milliseconds > 0 ? milliseconds : 0) * 1000000;
  while (!SignalPending()) {
    long long left = end - NowNanoseconds();
    if (left <= 0) break;
    timespec wait{time_t(left / 1000000000), long(left % 1000000000)};
    ppoll(nullptr, 0, &wait, &original);
    FlushConsole();
  }
  sigprocmask(SIG_SETMASK, &original, nullptr);
  CheckBreak();
}
