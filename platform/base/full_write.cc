// The write loop: short writes continued, interrupted ones retried, and
// while the run ends, a write that cannot go on given up.
#include "platform/base/full_write.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/base/signal_notes.h"

GivenUpWrites GivenUp;

void ResetGivenUpWrites() { GivenUp = GivenUpWrites{}; }

namespace {

bool GivenUpBefore(int fd) {
  if (GivenUp.Count == 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  for (int i = 0; i < GivenUp.Count && i < GivenUpSlots; ++i)
    if (GivenUp.Device[i] == st.st_dev && GivenUp.Inode[i] == st.st_ino) return true;
  return false;
}

void GiveUp(int fd) {
  struct stat st;
  int slot = GivenUp.Count;
  if (fstat(fd, &st) != 0 || slot >= GivenUpSlots) {
    // Still counted: the program acts on the end all the same.
    if (slot == 0) GivenUp.Count = 1;
    return;
  }
  GivenUp.Device[slot] = st.st_dev;
  GivenUp.Inode[slot] = st.st_ino;
  GivenUp.Count = slot + 1;
}

// The end is under way and a write was interrupted or cut short: true when
// the descriptor takes more within the grace left. The polls are bounded by
// their own timeouts as well, should the ticks never come.
bool TakesMore(int fd) {
  pollfd wanted{fd, POLLOUT, 0};
  for (int wait = 0; wait < GraceTicks && Signals.Ticks < GraceTicks; ++wait) {
    int ready = poll(&wanted, 1, EndTickMilliseconds);
    // An error or a hang-up is for the write itself to report.
    if (ready > 0 || (ready < 0 && errno != EINTR)) return true;
  }
  return false;
}

}  // namespace

int WriteFully(int fd, const void* bytes, std::size_t count) {
  if (count > 0 && GivenUpBefore(fd)) return EINTR;
  const char* at = static_cast<const char*>(bytes);
  while (count > 0) {
    ssize_t n = write(fd, at, count);
    if (n < 0 && errno != EINTR) return errno;
    if (n == 0) return ENOSPC;
    if (n > 0) {
      at += n;
      count -= std::size_t(n);
      if (count == 0) break;
    }
    // Interrupted, or cut short: a pipe or a terminal that was full when a
    // signal came. Before the end, the write just goes on waiting.
    if (Signals.Ending && !TakesMore(fd)) {
      GiveUp(fd);
      return EINTR;
    }
  }
  return 0;
}
