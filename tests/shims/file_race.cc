// A preloaded library for the tests: names moved under the program at the
// moment a test chooses, as another process might move them then, and the
// steps of a file's replacement refused or met by a signal there, every
// time.
//
// One move, made once: GREET_SHIM_MOVE_FROM is renamed over
// GREET_SHIM_MOVE_TO at the moment that the first of these that is set
// chooses:
//
//   GREET_SHIM_MOVE_AFTER_OPEN   a file name (the last component): right
//                                after the first open or create of that
//                                name for writing succeeds, as another
//                                account would swap a link in between
//   GREET_SHIM_MOVE_AT_READ, GREET_SHIM_MOVE_AT_OFFSET
//                                a file (any name of it: matched by device
//                                and inode) and an offset: the first read
//                                of it that takes the byte at the offset,
//                                before it reads
//   GREET_SHIM_MOVE_AT_EXCHANGE  set: just before the program's first
//                                exchange of two names (renameat2 with
//                                RENAME_EXCHANGE)
//
// and besides:
//
//   GREET_SHIM_NEW_FILE_AFTER_LOCK
//                    a name in the current directory: right after each
//                    flock, a new empty file is put under it, as another
//                    run replacing it would
//   GREET_SHIM_CREATE_ERRNO
//                    creating a file whose name starts with ".greet-" fails
//                    with this errno (no inode left, no space, no handle)
//   GREET_SHIM_SIGNAL_AT_EXCHANGE
//                    this signal is raised just before the program's first
//                    exchange of two names
//
// open, open64, openat, openat64 (and their checked forms), read, pread,
// pread64, renameat2 and flock are taken over; every other call goes on as
// usual.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using OpenFn = int (*)(const char*, int, ...);
using OpenAtFn = int (*)(int, const char*, int, ...);
using ReadFn = ssize_t (*)(int, void*, size_t);
using PreadFn = ssize_t (*)(int, void*, size_t, off_t);
using Renameat2Fn = int (*)(int, const char*, int, const char*, unsigned);
using FlockFn = int (*)(int, int);

enum class Moment { None, AfterOpen, AtRead, AtExchange };

struct Race {
  bool Loaded = false;
  Moment When = Moment::None;
  const char* From = nullptr;
  const char* To = nullptr;
  const char* AfterOpenOf = nullptr;
  dev_t Device = 0;  // the file read, for a move at a read
  ino_t Inode = 0;
  long long Offset = 0;
  bool Moved = false;
  int SignalAtExchange = 0;
  bool Signalled = false;
};

Race TheRace;

Race& Loaded() {
  Race& r = TheRace;
  if (r.Loaded) return r;
  r.Loaded = true;
  r.From = std::getenv("GREET_SHIM_MOVE_FROM");
  r.To = std::getenv("GREET_SHIM_MOVE_TO");
  if (const char* s = std::getenv("GREET_SHIM_SIGNAL_AT_EXCHANGE")) r.SignalAtExchange = std::atoi(s);
  if (!r.From || !r.To) return r;
  const char* read = std::getenv("GREET_SHIM_MOVE_AT_READ");
  const char* offset = std::getenv("GREET_SHIM_MOVE_AT_OFFSET");
  struct stat st;
  if ((r.AfterOpenOf = std::getenv("GREET_SHIM_MOVE_AFTER_OPEN")) != nullptr) {
    r.When = Moment::AfterOpen;
  } else if (read && offset && stat(read, &st) == 0) {
    r.When = Moment::AtRead;
    r.Device = st.st_dev;
    r.Inode = st.st_ino;
    r.Offset = std::atoll(offset);
  } else if (std::getenv("GREET_SHIM_MOVE_AT_EXCHANGE")) {
    r.When = Moment::AtExchange;
  }
  return r;
}

// The move, if this is its moment and it has not been made; errno kept.
void MoveAt(Moment now) {
  Race& r = Loaded();
  if (r.When != now || r.Moved) return;
  r.Moved = true;
  int saved = errno;
  rename(r.From, r.To);
  errno = saved;
}

const char* LastName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

bool IsTemporary(const char* path) { return std::strncmp(LastName(path), ".greet-", 7) == 0; }

bool ForWriting(int flags) { return (flags & O_ACCMODE) != O_RDONLY || (flags & O_CREAT); }

// -1 with errno set when the create is to fail; 0 to go on.
int Before(const char* path, int flags) {
  const char* e = std::getenv("GREET_SHIM_CREATE_ERRNO");
  if (e && (flags & O_CREAT) && IsTemporary(path)) {
    errno = std::atoi(e);
    return -1;
  }
  return 0;
}

void After(const char* path, int flags, int fd) {
  Race& r = Loaded();
  if (fd < 0 || r.When != Moment::AfterOpen || !ForWriting(flags) ||
      std::strcmp(LastName(path), r.AfterOpenOf) != 0)
    return;
  MoveAt(Moment::AfterOpen);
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

// Before a read of `count` bytes at `position` on fd: the move, when the
// read takes the chosen byte of the chosen file.
void BeforeRead(int fd, long long position, size_t count) {
  Race& r = Loaded();
  if (r.When != Moment::AtRead || r.Moved) return;
  struct stat st;
  if (fstat(fd, &st) != 0 || st.st_dev != r.Device || st.st_ino != r.Inode) return;
  if (position <= r.Offset && r.Offset < position + (long long)count) MoveAt(Moment::AtRead);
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

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  static ReadFn next = ReadFn(dlsym(RTLD_NEXT, "read"));
  if (Loaded().When == Moment::AtRead) {
    int saved = errno;
    BeforeRead(fd, lseek(fd, 0, SEEK_CUR), count);
    errno = saved;
  }
  return next(fd, buffer, count);
}

extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t position) {
  static PreadFn next = PreadFn(dlsym(RTLD_NEXT, "pread"));
  BeforeRead(fd, position, count);
  return next(fd, buffer, count, position);
}

extern "C" ssize_t pread64(int fd, void* buffer, size_t count, off_t position) {
  return pread(fd, buffer, count, position);
}

extern "C" int renameat2(int fromDirectory, const char* from, int toDirectory, const char* to,
                         unsigned flags) {
  static Renameat2Fn next = Renameat2Fn(dlsym(RTLD_NEXT, "renameat2"));
  Race& r = Loaded();
  if (flags & RENAME_EXCHANGE) {
    MoveAt(Moment::AtExchange);
    if (r.SignalAtExchange && !r.Signalled) {
      r.Signalled = true;
      raise(r.SignalAtExchange);
    }
  }
  return next(fromDirectory, from, toDirectory, to, flags);
}

extern "C" int flock(int fd, int operation) {
  static FlockFn next = FlockFn(dlsym(RTLD_NEXT, "flock"));
  int result = next(fd, operation);
  if (const char* name = std::getenv("GREET_SHIM_NEW_FILE_AFTER_LOCK")) {
    int saved = errno;
    std::string made = std::string(".") + name + ".shim";
    int created = open(made.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (created >= 0) close(created);
    rename(made.c_str(), name);
    errno = saved;
  }
  return result;
}
