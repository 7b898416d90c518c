// Writing the whole of a buffer to a descriptor: the one write loop of the
// program's writers, the signal handlers' included.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <cstddef>

// While the run ends (signal_notes.h: Signals.Ending), a write to a pipe, a
// FIFO or a terminal that takes nothing more is given up, and so is every
// later write to the same file (by device and inode: standard output and
// error on one pipe are one file), so that the end cannot wait on it again.
inline constexpr int GivenUpSlots = 4;

struct GivenUpWrites {
  volatile std::sig_atomic_t Count = 0;
  dev_t Device[GivenUpSlots] = {};
  ino_t Inode[GivenUpSlots] = {};
};

extern GivenUpWrites GivenUp;

// How long, in the end's ticks, a write may wait for its descriptor to take
// more before it is given up; once the end has lasted that long, a write
// that has to wait is given up at once.
inline constexpr int GraceTicks = 5;

// Writes all count bytes, retrying a write that a signal interrupted
// (async-signal-safe). Returns 0, or the errno of the write that failed; a
// write that takes nothing and reports nothing gives ENOSPC; a write given
// up, or one to a file given up before, gives EINTR.
int WriteFully(int fd, const void* bytes, std::size_t count);

// True once a write has been given up in this run.
inline bool WritesGivenUp() { return GivenUp.Count > 0; }

// No write given up: a program's start.
void ResetGivenUpWrites();
