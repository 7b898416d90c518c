// A preloaded library for the tests: makes the reads of one file end, fail
// or raise a signal at a chosen offset, whatever the reader's block size.
//
//   GREET_SHIM_READ_FILE    the file (any name of it: matched by device and
//                           inode)
//   GREET_SHIM_READ_OFFSET  the offset
//   GREET_SHIM_READ_ERRNO   a read at or past the offset fails with this
//                           errno; 0 or unset: it returns 0, as at the end
//                           of the file. A read that would cross the offset
//                           returns the bytes before it.
//   GREET_SHIM_READ_SIGNAL  instead: the first read that takes the byte at
//                           the offset raises this signal, then reads as
//                           usual.
//
// read, pread and pread64 are taken over; any other file is read as usual.
// Names moved under the program at a read are the file-race shim's.
#include <dlfcn.h>
#include <errno.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>

namespace {

using ReadFn = ssize_t (*)(int, void*, size_t);
using PreadFn = ssize_t (*)(int, void*, size_t, off_t);

struct Fault {
  bool Loaded = false;
  bool Active = false;
  dev_t Device = 0;
  ino_t Inode = 0;
  long long Offset = 0;
  int Errno = 0;
  int Signal = 0;
  bool Raised = false;
};

Fault TheFault;

Fault& Loaded() {
  Fault& f = TheFault;
  if (f.Loaded) return f;
  f.Loaded = true;
  const char* file = std::getenv("GREET_SHIM_READ_FILE");
  const char* offset = std::getenv("GREET_SHIM_READ_OFFSET");
  struct stat st;
  if (!file || !offset || stat(file, &st) != 0) return f;
  f.Active = true;
  f.Device = st.st_dev;
  f.Inode = st.st_ino;
  f.Offset = std::atoll(offset);
  if (const char* e = std::getenv("GREET_SHIM_READ_ERRNO")) f.Errno = std::atoi(e);
  if (const char* s = std::getenv("GREET_SHIM_READ_SIGNAL")) f.Signal = std::atoi(s);
  return f;
}

bool IsTheFile(int fd) {
  Fault& f = Loaded();
  struct stat st;
  return f.Active && fstat(fd, &st) == 0 && st.st_dev == f.Device && st.st_ino == f.Inode;
}

// How many of `count` bytes at `position` may be read; -1 with errno set
// for a read that fails.
ssize_t Allowed(long long position, size_t count) {
  Fault& f = TheFault;
  if (f.Signal) {
    if (!f.Raised && position <= f.Offset && f.Offset < position + (long long)count) {
      f.Raised = true;
      raise(f.Signal);
    }
    return ssize_t(count);
  }
  if (position >= f.Offset) {
    if (f.Errno == 0) return 0;
    errno = f.Errno;
    return -1;
  }
  long long left = f.Offset - position;
  return ssize_t((long long)count < left ? (long long)count : left);
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  static ReadFn next = ReadFn(dlsym(RTLD_NEXT, "read"));
  if (!IsTheFile(fd)) return next(fd, buffer, count);
  static PreadFn nextPread = PreadFn(dlsym(RTLD_NEXT, "pread"));
  off_t position = lseek(fd, 0, SEEK_CUR);
  ssize_t allowed = Allowed(position, count);
  if (allowed <= 0) return allowed;
  ssize_t n = nextPread(fd, buffer, size_t(allowed), position);
  if (n > 0) lseek(fd, position + n, SEEK_SET);
  return n;
}

extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t position) {
  static PreadFn next = PreadFn(dlsym(RTLD_NEXT, "pread"));
  if (!IsTheFile(fd)) return next(fd, buffer, count, position);
  ssize_t allowed = Allowed(position, count);
  if (allowed <= 0) return allowed;
  return next(fd, buffer, size_t(allowed), position);
}

extern "C" ssize_t pread64(int fd, void* buffer, size_t count, off_t position) {
  return pread(fd, buffer, count, position);
}
