// A preloaded library for the tests: makes the races and failures of a
// file's replacement happen at a chosen call, every time.
//
//   SWAP_AFTER_OPEN  a file name (the last component): right after the first
//                    open or create of that name for writing succeeds, the
//                    entry SWAP_FROM is renamed to SWAP_TO, as another
//                    account would swap a link in between
//   SWAP_FROM, SWAP_TO
//   TEMPORARY_CREATE_ERRNO
//                    creating a file whose name starts with ".greet-" fails
//                    with this errno (no inode left, no space, no handle)
//   TEMPORARY_WRITE_SIGNAL
//                    the first write to a file whose name starts with
//                    ".greet-" raises this signal before it writes
//
// open, open64, openat, openat64 (and their checked forms) and write are
// taken over; every other call goes on as usual.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

using OpenFn = int (*)(const char*, int, ...);
using OpenAtFn = int (*)(int, const char*, int, ...);
using WriteFn = ssize_t (*)(int, const void*, size_t);

bool Swapped = false;
bool Signalled = false;

const char* LastName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

bool IsTemporary(const char* path) { return std::strncmp(LastName(path), ".greet-", 7) == 0; }

bool ForWriting(int flags) { return (flags & O_ACCMODE) != O_RDONLY || (flags & O_CREAT); }

// -1 with errno set when the create is to fail; 0 to go on.
int Before(const char* path, int flags) {
  const char* e = std::getenv("TEMPORARY_CREATE_ERRNO");
  if (e && (flags & O_CREAT) && IsTemporary(path)) {
    errno = std::atoi(e);
    return -1;
  }
  return 0;
}

void After(const char* path, int flags, int fd) {
  const char* name = std::getenv("SWAP_AFTER_OPEN");
  if (fd < 0 || Swapped || !name || !ForWriting(flags) || std::strcmp(LastName(path), name) != 0)
    return;
  Swapped = true;
  const char* from = std::getenv("SWAP_FROM");
  const char* to = std::getenv("SWAP_TO");
  int saved = errno;
  if (from && to) rename(from, to);
  errno = saved;
}

mode_t ModeOf(int flags, va_list& args) {
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(args, int)) : 0;
}

int DoOpen(const char* path, int flags, mode_t mode) {
  static OpenFn next = OpenFn(dlsym(RTLD_NEXT, "open"));
  if (Before(path, flags) != 0) return -1;
  int fd = next(path, flags, mode);
  After(path, flags, fd);
  return fd;
}

int DoOpenAt(int directory, const char* path, int flags, mode_t mode) {
  static OpenAtFn next = OpenAtFn(dlsym(RTLD_NEXT, "openat"));
  if (Before(path, flags) != 0) return -1;
  int fd = next(directory, path, flags, mode);
  After(path, flags, fd);
  return fd;
}

bool WritesTemporary(int fd) {
  char link[64], target[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0) return false;
  target[n] = '\0';
  return IsTemporary(target);
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = ModeOf(flags, args);
  va_end(args);
  return DoOpen(path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = ModeOf(flags, args);
  va_end(args);
  return DoOpen(path, flags, mode);
}

extern "C" int openat(int directory, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = ModeOf(flags, args);
  va_end(args);
  return DoOpenAt(directory, path, flags, mode);
}

extern "C" int openat64(int directory, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = ModeOf(flags, args);
  va_end(args);
  return DoOpenAt(directory, path, flags, mode);
}

extern "C" int __open_2(const char* path, int flags) { return DoOpen(path, flags, 0); }
extern "C" int __open64_2(const char* path, int flags) { return DoOpen(path, flags, 0); }
extern "C" int __openat_2(int directory, const char* path, int flags) {
  return DoOpenAt(directory, path, flags, 0);
}
extern "C" int __openat64_2(int directory, const char* path, int flags) {
  return DoOpenAt(directory, path, flags, 0);
}

extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
  static WriteFn next = WriteFn(dlsym(RTLD_NEXT, "write"));
  const char* s = std::getenv("TEMPORARY_WRITE_SIGNAL");
  if (s && !Signalled && WritesTemporary(fd)) {
    Signalled = true;
    raise(std::atoi(s));
  }
  return next(fd, buffer, count);
}
