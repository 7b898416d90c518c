// A preloaded library for the tests: raises a signal right before a chosen
// write to one file, the moment at which a handler's note comes too late
// for any check before the write, and counts the writes made to that file
// afterwards.
//
//   GREET_SHIM_WRITE_SIGNAL     the signal, raised once, right before the
//                               chosen write to the file watched
//   GREET_SHIM_WRITE_FD         the file watched: the one this descriptor
//                               is open on
//   GREET_SHIM_WRITE_TEMPORARY  set: instead, the file watched is the
//                               program's temporary file (a name that
//                               starts with ".greet-"), whatever its
//                               descriptor
//   GREET_SHIM_WRITE_AT         the chosen write: the n-th to the file
//                               watched (1 for the first), whether or not
//                               it would wait (a pipe whose reader has gone
//                               fails it at once). Unset: the first write
//                               to the descriptor that its pipe or FIFO has
//                               no room for, and which then waits.
//   GREET_SHIM_WRITE_LOG        at the program's end this file gets the
//                               number of write calls made, from the raise
//                               on, to the file (by device and inode) that
//                               was watched
//
// Only write is taken over.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using WriteFn = ssize_t (*)(int, const void*, size_t);

struct Watch {
  bool Loaded = false;
  int Fd = -1;
  bool Temporary = false;
  int Signal = 0;
  long At = 0;  // 0: the first write that would wait
  const char* Log = nullptr;
  long Seen = 0;  // writes to the file watched, up to the raise
  bool Raised = false;
  dev_t Device = 0;
  ino_t Inode = 0;
  long Writes = 0;
};

Watch TheWatch;

WriteFn RealWrite() {
  static WriteFn next = WriteFn(dlsym(RTLD_NEXT, "write"));
  return next;
}

Watch& Loaded() {
  Watch& w = TheWatch;
  if (w.Loaded) return w;
  w.Loaded = true;
  const char* fd = std::getenv("GREET_SHIM_WRITE_FD");
  const char* signal = std::getenv("GREET_SHIM_WRITE_SIGNAL");
  const char* at = std::getenv("GREET_SHIM_WRITE_AT");
  w.Log = std::getenv("GREET_SHIM_WRITE_LOG");
  w.Temporary = std::getenv("GREET_SHIM_WRITE_TEMPORARY") != nullptr;
  if (at) w.At = std::atol(at);
  if ((fd || w.Temporary) && signal) {
    if (fd && !w.Temporary) w.Fd = std::atoi(fd);
    w.Signal = std::atoi(signal);
  }
  return w;
}

bool SameFile(int fd, const Watch& w) {
  struct stat st;
  return fstat(fd, &st) == 0 && st.st_dev == w.Device && st.st_ino == w.Inode;
}

bool WritesTemporary(int fd) {
  char link[64], target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0) return false;
  target[n] = '\0';
  const char* slash = std::strrchr(target, '/');
  return std::strncmp(slash ? slash + 1 : target, ".greet-", 7) == 0;
}

bool Watched(int fd, const Watch& w) { return w.Temporary ? WritesTemporary(fd) : fd == w.Fd; }

// Whether the pipe or FIFO on fd has no room for count bytes now.
bool WouldWait(int fd, size_t count) {
  int waiting = 0;
  int capacity = fcntl(fd, F_GETPIPE_SZ);
  return capacity > 0 && ioctl(fd, FIONREAD, &waiting) == 0 &&
         size_t(waiting) + count > size_t(capacity);
}

__attribute__((destructor)) void WriteLog() {
  Watch& w = TheWatch;
  if (!w.Log) return;
  int log = open(w.Log, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (log < 0) return;
  char text[32];
  int n = std::snprintf(text, sizeof text, "%ld\n", w.Raised ? w.Writes : -1L);
  RealWrite()(log, text, size_t(n));
  close(log);
}

}  // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t count) {
  Watch& w = Loaded();
  if (w.Signal && !w.Raised && Watched(fd, w)) {
    bool chosen = w.At > 0 ? ++w.Seen == w.At : WouldWait(fd, count);
    struct stat st;
    if (chosen && fstat(fd, &st) == 0) {
      w.Raised = true;
      w.Device = st.st_dev;
      w.Inode = st.st_ino;
      raise(w.Signal);  // its handler runs here, before the write
    }
  }
  if (w.Raised && SameFile(fd, w)) ++w.Writes;
  return RealWrite()(fd, bytes, count);
}
