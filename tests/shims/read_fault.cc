// A preloaded library for the tests: makes the reads of one file end, fail,
// raise a signal or move another file at a chosen offset, whatever the
// reader's block size.
//
//   READ_FAULT_FILE    the file (any name of it: matched by device and inode)
//   READ_FAULT_OFFSET  the offset
//   READ_FAULT_ERRNO   a read at or past the offset fails with this errno;
//                      0 or unset: it returns 0, as at the end of the file.
//                      A read that would cross the offset returns the bytes
//                      before it.
//   READ_FAULT_SIGNAL  instead: the first read that takes the byte at the
//                      offset raises this signal, then reads as usual.
//   READ_FAULT_MOVE_FROM, READ_FAULT_MOVE_TO
//                      instead: the first read that takes the byte at the
//                      offset first renames the one path over the other (as
//                      another process might at that moment), then reads as
//                      usual.
//   READ_FAULT_MOVE_AT_EXCHANGE
//                      set: that rename comes instead just before the
//                      program's first exchange of two names (renameat2 with
//                      RENAME_EXCHANGE); no file or offset is needed.
//   READ_FAULT_SIGNAL_AT_EXCHANGE
//                      this signal is raised just before that exchange; no
//                      file or offset is needed.
//
// read, pread, pread64 and renameat2 are taken over; any other file is read
// as usual.
#include <dlfcn.h>
#include <errno.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

using ReadFn = ssize_t (*)(int, void*, size_t);
using PreadFn = ssize_t (*)(int, void*, size_t, off_t);
using Renameat2Fn = int (*)(int, const char*, int, const char*, unsigned);

struct Fault {
  bool Loaded = false;
  bool Active = false;
  dev_t Device = 0;
  ino_t Inode = 0;
  long long Offset = 0;
  int Errno = 0;
  int Signal = 0;
  const char* MoveFrom = nullptr;
  const char* MoveTo = nullptr;
  bool MoveAtExchange = false;
  int SignalAtExchange = 0;
  bool Raised = false;  // the signal raised, or the rename made
};

Fault TheFault;

Fault& Loaded() {
  Fault& f = TheFault;
  if (f.Loaded) return f;
  f.Loaded = true;
  f.MoveFrom = std::getenv("READ_FAULT_MOVE_FROM");
  f.MoveTo = std::getenv("READ_FAULT_MOVE_TO");
  f.MoveAtExchange = std::getenv("READ_FAULT_MOVE_AT_EXCHANGE") != nullptr;
  if (const char* s = std::getenv("READ_FAULT_SIGNAL_AT_EXCHANGE")) f.SignalAtExchange = std::atoi(s);
  const char* file = std::getenv("READ_FAULT_FILE");
  const char* offset = std::getenv("READ_FAULT_OFFSET");
  struct stat st;
  if (!file || !offset || stat(file, &st) != 0) return f;
  f.Active = true;
  f.Device = st.st_dev;
  f.Inode = st.st_ino;
  f.Offset = std::atoll(offset);
  if (const char* e = std::getenv("READ_FAULT_ERRNO")) f.Errno = std::atoi(e);
  if (const char* s = std::getenv("READ_FAULT_SIGNAL")) f.Signal = std::atoi(s);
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
  if (f.Signal || (f.MoveFrom && f.MoveTo && !f.MoveAtExchange)) {
    if (!f.Raised && position <= f.Offset && f.Offset < position + (long long)count) {
      f.Raised = true;
      if (f.Signal)
        raise(f.Signal);
      else
        rename(f.MoveFrom, f.MoveTo);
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

extern "C" int renameat2(int fromDirectory, const char* from, int toDirectory, const char* to,
                         unsigned flags) {
  static Renameat2Fn next = Renameat2Fn(dlsym(RTLD_NEXT, "renameat2"));
  Fault& f = Loaded();
  if (f.MoveAtExchange && f.MoveFrom && f.MoveTo && !f.Raised && (flags & RENAME_EXCHANGE)) {
    f.Raised = true;
    rename(f.MoveFrom, f.MoveTo);
  }
  if (f.SignalAtExchange && !f.Raised && (flags & RENAME_EXCHANGE)) {
    f.Raised = true;
    raise(f.SignalAtExchange);
  }
  return next(fromDirectory, from, toDirectory, to, flags);
}
