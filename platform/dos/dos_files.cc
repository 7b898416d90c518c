// DOS file services on POSIX descriptors. Every descriptor is close-on-exec;
// EINTR is retried; a pending termination signal is acted on before each call.
#include "platform/dos/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/base/file_trust.h"
#include "platform/base/full_write.h"
#include "platform/base/open_at.h"
#include "platform/base/signal_notes.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_path.h"

int OpenAtNoWait(int directory, const std::string& name, int flags, mode_t mode) {
  return OpenAt(directory, name.c_str(), flags | NoWaitFlags, mode);
}

Failure AdmitOpened(int fd, bool regularOnly, struct stat& st) {
  if (fstat(fd, &st) != 0) {
    int error = errno;
    close(fd);
    return SystemFailure(DosAccessDenied, error);
  }
  return AdmitStatus(fd, regularOnly, st);
}

Failure StatusRefusal(bool regularOnly, const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return SystemFailure(DosAccessDenied, EISDIR);
  if (regularOnly && !S_ISREG(st.st_mode))
    return Refusal(DosAccessDenied, "not a regular file (a FIFO, a device or a socket)");
  return {};
}

Failure AdmitStatus(int fd, bool regularOnly, const struct stat& st) {
  if (Failure refused = StatusRefusal(regularOnly, st)) {
    close(fd);
    return refused;
  }
  // A regular file's reads and writes never wait: the flag matters only to
  // the others.
  if (!S_ISREG(st.st_mode)) {
    int status = fcntl(fd, F_GETFL);
    if (status != -1) fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  }
  return {};
}

namespace {

// A file read as root through a name with a second hard link, in a
// directory that another account may write: the one that account linked
// there may be any file of root's. 0, or the refusal (fd closed).
Failure AdmitSecondLink(int fd, const WalkedPath& walked, const struct stat& st) {
  if (st.st_nlink <= 1 || RunAccount() != 0) return {};
  struct stat directory;
  if (!WalkedDirectoryStatus(walked.Directory, directory)) {
    int error = errno;
    close(fd);
    return FailureFromErrno(error, true);
  }
  if (SecondLinkTrusted(OwnershipOf(st), directory)) return {};
  close(fd);
  return Refusal(DosAccessDenied,
                 "has a second hard link, in a directory that " + AccountName(directory.st_uid) +
                     " or another account can write, and is not that account's own: run as "
                     "root, greet reads no such file (" +
                     OwnershipText(OwnershipOf(st)) + ")");
}

// The final name of a walked path, opened where the walk found it and never
// through a link: one that took the name's place after the walk is refused
// as access denied.
// `reads`: the open is for reading, which takes a regular file only.
Failure OpenWalked(WalkedPath& walked, int flags, bool reads, int& handle, OpenedFile* opened) {
  bool regularOnly = reads;
  struct stat st;
  int fd = walked.Opened;
  walked.Opened = -1;
  if (fd >= 0) {
    // The walk opened it already, and looked at it.
    st = walked.Status;
    if (Failure refused = AdmitStatus(fd, regularOnly, st)) return CloseWalk(walked), refused;
  } else {
    fd = OpenAtNoWait(walked.Directory, walked.Name, flags);
    int error = errno;
    if (fd < 0) CloseWalk(walked);
    if (fd < 0 && error == ELOOP)
      return Refusal(DosAccessDenied, "a symbolic link took its place, and none is followed here");
    if (fd < 0) return FailureFromErrno(error, true);
    if (Failure refused = AdmitOpened(fd, regularOnly, st)) return CloseWalk(walked), refused;
  }
  Failure refused = reads ? AdmitSecondLink(fd, walked, st) : Failure{};
  CloseWalk(walked);
  if (refused) return refused;
  if (opened) *opened = {IdentifyStatus(st), S_ISREG(st.st_mode), OwnershipOf(st)};
  handle = fd;
  return {};
}

}  // namespace

Failure DosOpen(std::string_view dosPath, std::uint8_t openMode, int& handle, OpenedFile* opened) {
  CheckTermination();
  int flags;
  switch (openMode & 0x07) {
    case 0: flags = O_RDONLY; break;
    case 1: flags = O_WRONLY; break;
    case 2: flags = O_RDWR; break;
    default: return CodeFailure(DosInvalidAccess);
  }
  WalkedPath walked;
  // The walk's last step is the open itself.
  if (Failure failure = WalkDosPath(dosPath, WalkNoFlags, walked, flags | NoWaitFlags))
    return failure;
  // What is read must be a file: a FIFO or a device would block the read or
  // never end it. Writing to a device (the null device, a full one) is fine.
  return OpenWalked(walked, flags, flags != O_WRONLY, handle, opened);
}

Failure DosCreate(std::string_view dosPath, int& handle, OpenedFile* opened) {
  CheckTermination();
  WalkedPath walked;
  if (Failure failure = WalkDosPath(dosPath, WalkForCreate, walked)) return failure;
  return OpenWalked(walked, O_RDWR | O_CREAT | O_TRUNC, false, handle, opened);
}

Failure DosRead(int handle, void* buffer, std::size_t count, std::size_t& got) {
  CheckTermination();
  got = 0;
  ssize_t n;
  do {
    n = read(handle, buffer, count);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return FailureFromErrno(errno);
  got = static_cast<std::size_t>(n);
  return {};
}

Failure DosReadAt(int handle, void* buffer, std::size_t count, std::int64_t position,
                  std::size_t& got) {
  CheckTermination();
  got = 0;
  if (position < 0) return SystemFailure(DosAccessDenied, EINVAL);
  ssize_t n;
  do {
    n = pread(handle, buffer, count, static_cast<off_t>(position));
  } while (n < 0 && errno == EINTR);
  if (n < 0) return FailureFromErrno(errno);
  got = static_cast<std::size_t>(n);
  return {};
}

Failure DosWrite(int handle, const void* buffer, std::size_t count) {
  CheckTermination();
  return DosWriteUnchecked(handle, buffer, count);
}

Failure DosWriteUnchecked(int handle, const void* buffer, std::size_t count) {
  // Nothing written and no error (ENOSPC here): the disk takes no more, 101.
  int error = WriteFully(handle, buffer, count);
  return error == 0 ? Failure{} : FailureFromErrno(error);
}

Failure DosSeek(int handle, std::int64_t position) {
  CheckTermination();
  if (position < 0) return SystemFailure(DosAccessDenied, EINVAL);
  if (lseek(handle, static_cast<off_t>(position), SEEK_SET) < 0) return FailureFromErrno(errno);
  return {};
}

Failure DosFileSize(int handle, std::int64_t& size) {
  CheckTermination();
  struct stat st;
  if (fstat(handle, &st) != 0) return FailureFromErrno(errno);
  size = static_cast<std::int64_t>(st.st_size);
  return {};
}

Failure DosCutHere(int handle) {
  off_t end = lseek(handle, 0, SEEK_CUR);
  if (end < 0) return FailureFromErrno(errno);
  while (ftruncate(handle, end) != 0) {
    if (errno != EINTR) return FailureFromErrno(errno);
  }
  return {};
}

Failure DosClose(int handle) {
  CheckTermination();
  // Linux releases the descriptor even when close reports EINTR: never retry.
  if (close(handle) != 0 && errno != EINTR) return FailureFromErrno(errno);
  return {};
}

bool DosIsRegularFile(int handle) {
  struct stat st;
  return fstat(handle, &st) == 0 && S_ISREG(st.st_mode);
}

FileIdentity IdentifyFile(std::string_view dosPath) {
  // The file as the walk found it, on the descriptor it looked at: the name
  // is not resolved a second time.
  WalkedPath walked;
  if (WalkDosPath(dosPath, WalkNoFlags, walked)) return {};
  CloseWalk(walked);
  return IdentifyStatus(walked.Status);
}

FileIdentity IdentifyHandle(int handle) {
  struct stat st;
  if (fstat(handle, &st) != 0) return {};
  return IdentifyStatus(st);
}
