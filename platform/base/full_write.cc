// The write loop: short writes continued, interrupted ones retried.
#include "platform/base/full_write.h"

#include <unistd.h>

#include <cerrno>

int WriteFully(int fd, const void* bytes, std::size_t count) {
  const char* at = static_cast<const char*>(bytes);
  while (count > 0) {
    ssize_t n = write(fd, at, count);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    at += n;
    count -= std::size_t(n);
  }
  return 0;
}
