// The one open of a name in a directory's descriptor that every file of
// both programs goes through: never through a symbolic link, never taking
// a controlling terminal, closed on exec, and tried again when a signal
// interrupts it.
#pragma once

#include <sys/types.h>

// openat(directory, name, flags | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode):
// the descriptor, or -1 with errno set (never EINTR).
int OpenAt(int directory, const char* name, int flags, mode_t mode = 0);
