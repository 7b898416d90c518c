// A preloaded library for the tests: raises a signal right before a write
// that is about to wait, the moment at which a handler's note comes too
// late for any check before the write, and counts the writes made to that
// file afterwards.
//
//   WRITE_SIGNAL_FD      the descriptor watched
//   WRITE_SIGNAL_NUMBER  the signal, raised once: before the first write to
//                        the descriptor (a pipe or a FIFO) that the pipe has
//                        no room for, which then waits
//   WRITE_SIGNAL_FIRST   set: raised before the first write to the
//                        descriptor instead, whether or not it would wait
//                        (a pipe whose reader has gone fails it at once)
//   WRITE_SIGNAL_LOG     at the program's end this file gets the number of
//                        write calls made, from the raise on, to the file
//                        (by device and inode) that was watched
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

namespace {

using WriteFn = ssize_t (*)(int, const void*, size_t);

struct Watch {
  bool Loaded = false;
  int Fd = -1;
  int Signal = 0;
  const char* Log = nullptr;
  bool Raised = false;
  bool First = false;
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
  const char* fd = std::getenv("WRITE_SIGNAL_FD");
  const char* signal = std::getenv("WRITE_SIGNAL_NUMBER");
  w.Log = std::getenv("WRITE_SIGNAL_LOG");
  w.First = std::getenv("WRITE_SIGNAL_FIRST") != nullptr;
  if (fd && signal) {
    w.Fd = std::atoi(fd);
    w.Signal = std::atoi(signal);
  }
  return w;
}

bool SameFile(int fd, const Watch& w) {
  struct stat st;
  return fstat(fd, &st) == 0 && st.st_dev == w.Device && st.st_ino == w.Inode;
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
  if (w.Signal && !w.Raised && fd == w.Fd) {
    int waiting = 0;
    int capacity = fcntl(fd, F_GETPIPE_SZ);
    struct stat st;
    bool wouldWait = capacity > 0 && ioctl(fd, FIONREAD, &waiting) == 0 &&
                     size_t(waiting) + count > size_t(capacity);
    if ((w.First || wouldWait) && fstat(fd, &st) == 0) {
      w.Raised = true;
      w.Device = st.st_dev;
      w.Inode = st.st_ino;
      raise(w.Signal);  // its handler runs here, before the write
    }
  }
  if (w.Raised && SameFile(fd, w)) ++w.Writes;
  return RealWrite()(fd, bytes, count);
}
