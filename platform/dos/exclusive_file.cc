// The exclusive create. The checks are made on the open descriptor, so that
// what is checked is what is written: a name swapped between a check and the
// open cannot send the writes elsewhere.
#include "platform/dos/exclusive_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/base/error_codes.h"
#include "platform/base/signal_notes.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_path.h"

HeldLocks Locks;

namespace {

int Refuse(int fd, int code) {
  close(fd);
  return code;
}

// Keeps the lock beyond the file's own descriptor: a duplicate shares the
// lock, which lasts while any descriptor of the open file is open.
bool HoldLock(int fd) {
  if (Locks.Count == int(sizeof Locks.Handles / sizeof Locks.Handles[0])) return false;
  int held = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (held < 0) return false;
  Locks.Handles[Locks.Count++] = held;
  return true;
}

}  // namespace

int DosCreateExclusive(std::string_view dosPath, const FileIdentity* others, int otherCount,
                       int& handle) {
  CheckTermination();
  std::string host;
  if (int code = ResolveDosPathForCreate(dosPath, host)) return code;
  int fd = OpenHostNoWait(host, O_RDWR | O_CREAT | O_NOFOLLOW);
  if (fd < 0) {
    // A symbolic link in the file's place is refused as access denied, not
    // reported as the link loop that the system calls it.
    if (errno == ELOOP) return DosAccessDenied;
    return DosErrorFromErrno(errno, true);
  }
  struct stat st;
  if (int code = AdmitOpened(fd, true, st)) return code;
  FileIdentity self = IdentifyStatus(st);
  for (int i = 0; i < otherCount; ++i)
    if (SameFile(self, others[i])) return Refuse(fd, DosAccessDenied);
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    return Refuse(fd, DosAccessDenied);  // another run holds it (or no lock can be had)
  }
  if (!HoldLock(fd)) return Refuse(fd, DosNoHandles);
  // A regular file (as it must be here) never waits: O_NONBLOCK may stay.
  handle = fd;
  return DosOk;
}

int DosReopenExclusive(const FileIdentity& file, int& handle) {
  CheckTermination();
  for (int i = 0; i < Locks.Count; ++i) {
    if (!SameFile(IdentifyHandle(Locks.Handles[i]), file)) continue;
    int fd = fcntl(Locks.Handles[i], F_DUPFD_CLOEXEC, 3);
    if (fd < 0) return DosErrorFromErrno(errno);
    // The duplicate shares the position that the writes left at the end.
    if (lseek(fd, 0, SEEK_SET) != 0) return Refuse(fd, DosErrorFromErrno(errno));
    handle = fd;
    return DosOk;
  }
  return DosInvalidHandle;
}

void ReleaseHeldLocks() {
  for (int i = 0; i < Locks.Count; ++i) close(Locks.Handles[i]);
  Locks.Count = 0;
}
