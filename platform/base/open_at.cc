// The open of a name in a directory.
#include "platform/base/open_at.h"

#include <fcntl.h>

#include <cerrno>

int OpenAt(int directory, const char* name, int flags, mode_t mode) {
  int fd;
  do {
    fd = openat(directory, name, flags | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}
