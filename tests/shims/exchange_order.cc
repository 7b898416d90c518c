// A preloaded library for the tests: puts the steps of several greet runs
// on one list into an order chosen by the test, so that a race between
// them happens the same way every time. Each run has a role; each step it
// takes on QMDATA.DAT is an event named ROLE.KINDn (the n-th of its kind):
//
//   open      an openat of "QMDATA.DAT"
//   look      an fstatat of "QMDATA.DAT"
//   lock      a flock
//   exchange  a renameat2 that exchanges two names
//
//   GREET_SHIM_ROLE     the run's role (a letter)
//   GREET_SHIM_EVENTS   a directory: an event that has happened is a file
//                       there, made right after its call returned
//   GREET_SHIM_AFTER_KINDn
//                       before the run's own step KINDn: the events that
//                       must have happened first, separated by ',', where
//                       "X|Y" means either of them
//
// Names moved between the steps are the file-race shim's, preloaded after
// this one.
//
// A step waits (polling every millisecond) at most ten seconds; an order
// that never comes ends the run with 99 and a line, so that a test fails
// rather than hangs.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Counts {
  int Open = 0, Look = 0, Lock = 0, Exchange = 0;
};
Counts Taken;

const char* Role() { return std::getenv("GREET_SHIM_ROLE"); }

std::string EventPath(const std::string& event) {
  const char* dir = std::getenv("GREET_SHIM_EVENTS");
  return std::string(dir ? dir : ".") + "/" + event;
}

bool Happened(const std::string& event) { return access(EventPath(event).c_str(), F_OK) == 0; }

// Every ','-separated entry has one of its '|'-separated events.
bool Satisfied(const std::string& after) {
  std::size_t start = 0;
  while (start <= after.size()) {
    std::size_t end = after.find(',', start);
    if (end == std::string::npos) end = after.size();
    std::string entry = after.substr(start, end - start);
    bool any = entry.empty();
    std::size_t from = 0;
    while (!any && from <= entry.size()) {
      std::size_t bar = entry.find('|', from);
      if (bar == std::string::npos) bar = entry.size();
      any = Happened(entry.substr(from, bar - from));
      from = bar + 1;
    }
    if (!any) return false;
    start = end + 1;
  }
  return true;
}

void Before(const char* kind, int n) {
  if (!Role()) return;
  std::string variable = "GREET_SHIM_AFTER_" + std::string(kind) + std::to_string(n);
  const char* after = std::getenv(variable.c_str());
  if (!after) return;
  for (int waited = 0; !Satisfied(after); ++waited) {
    if (waited == 10000) {
      std::fprintf(stderr, "exchange_order: %s.%s%d waited in vain for %s\n", Role(), kind, n,
                   after);
      _exit(99);
    }
    timespec step{0, 1000000};
    nanosleep(&step, nullptr);
  }
}

void After(const char* kind, int n) {
  if (!Role()) return;
  std::string event = EventPath(std::string(Role()) + "." + kind + std::to_string(n));
  int fd = open(event.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) close(fd);
}

bool IsTheList(const char* name) { return name && std::strcmp(name, "QMDATA.DAT") == 0; }

using OpenatFn = int (*)(int, const char*, int, ...);
using FstatatFn = int (*)(int, const char*, struct stat*, int);
using FlockFn = int (*)(int, int);
using Renameat2Fn = int (*)(int, const char*, int, const char*, unsigned);

int OpenList(const char* symbol, int directory, const char* name, int flags, mode_t mode) {
  OpenatFn next = OpenatFn(dlsym(RTLD_NEXT, symbol));
  if (std::strcmp(symbol, "__openat_2") == 0) {
    auto fortified = reinterpret_cast<int (*)(int, const char*, int)>(next);
    if (!IsTheList(name)) return fortified(directory, name, flags);
    int n = ++Taken.Open;
    Before("open", n);
    int fd = fortified(directory, name, flags);
    After("open", n);
    return fd;
  }
  if (!IsTheList(name)) return next(directory, name, flags, mode);
  int n = ++Taken.Open;
  Before("open", n);
  int fd = next(directory, name, flags, mode);
  After("open", n);
  return fd;
}

int LookAtList(const char* symbol, int directory, const char* name, struct stat* st, int flags) {
  FstatatFn next = FstatatFn(dlsym(RTLD_NEXT, symbol));
  if (!IsTheList(name)) return next(directory, name, st, flags);
  int n = ++Taken.Look;
  Before("look", n);
  int result = next(directory, name, st, flags);
  After("look", n);
  return result;
}

}  // namespace

extern "C" int openat(int directory, const char* name, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(args, int)) : 0;
  va_end(args);
  return OpenList("openat", directory, name, flags, mode);
}

extern "C" int openat64(int directory, const char* name, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(args, int)) : 0;
  va_end(args);
  return OpenList("openat64", directory, name, flags, mode);
}

// The fortified builds' openat, for flags without a mode.
extern "C" int __openat_2(int directory, const char* name, int flags) {
  return OpenList("__openat_2", directory, name, flags, 0);
}

extern "C" int fstatat(int directory, const char* name, struct stat* st, int flags) {
  return LookAtList("fstatat", directory, name, st, flags);
}

extern "C" int fstatat64(int directory, const char* name, struct stat64* st, int flags) {
  // On a 64-bit system the two records are one.
  return LookAtList("fstatat64", directory, name, reinterpret_cast<struct stat*>(st), flags);
}

extern "C" int flock(int fd, int operation) {
  static FlockFn next = FlockFn(dlsym(RTLD_NEXT, "flock"));
  int n = ++Taken.Lock;
  Before("lock", n);
  int result = next(fd, operation);
  After("lock", n);
  return result;
}

extern "C" int renameat2(int fromDirectory, const char* from, int toDirectory, const char* to,
                         unsigned flags) {
  static Renameat2Fn next = Renameat2Fn(dlsym(RTLD_NEXT, "renameat2"));
  if (!(flags & RENAME_EXCHANGE)) return next(fromDirectory, from, toDirectory, to, flags);
  int n = ++Taken.Exchange;
  Before("exchange", n);
  int result = next(fromDirectory, from, toDirectory, to, flags);
  After("exchange", n);
  return result;
}
