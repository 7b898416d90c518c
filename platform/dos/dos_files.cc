// DOS file services on POSIX descriptors. Every descriptor is close-on-exec;
// EINTR is retried; a pending termination signal is acted on before each call.
#include "platform/dos/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/base/diagnostic.h"
#include "platform/base/file_trust.h"
#include "platform/base/full_write.h"
#include "platform/base/open_at.h"
#include "platform/base/signal_notes.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_path.h"

int OpenAtNoWait(int directory, const std::string& name, int flags) {
  return OpenAt(directory, name.c_str(), flags | NoWaitFlags, 0666);
}

int AdmitOpened(int fd, bool regularOnly, struct stat& st) {
  if (fstat(fd, &st) != 0) {
    int error = errno;
    close(fd);
    return NoteErrno(DosAccessDenied, error);
  }
  return AdmitStatus(fd, regularOnly, st);
}

int AdmitStatus(int fd, bool regularOnly, const struct stat& st) {
  if (S_ISDIR(st.st_mode) || (regularOnly && !S_ISREG(st.st_mode))) {
    close(fd);
    if (S_ISDIR(st.st_mode)) return NoteErrno(DosAccessDenied, EISDIR);
    return NoteReason(DosAccessDenied, "not a regular file (a FIFO, a device or a socket)");
  }
  // A regular file's reads and writes never wait: the flag matters only to
  // the others.
  if (!S_ISREG(st.st_mode)) {
    int status = fcntl(fd, F_GETFL);
    if (status != -1) fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  }
  return DosOk;
}

namespace {

// A file read as root through a name with a second hard link, in a
// directory that another account may write: the one that account linked
// there may be any file of root's. 0, or the refusal (fd closed).
int AdmitSecondLink(int fd, const WalkedPath& walked, const struct stat& st) {
  if (st.st_nlink <= 1 || RunAccount() != 0) return DosOk;
  struct stat directory;
  if (!WalkedDirectoryStatus(walked.Directory, directory)) {
    int error = errno;
    close(fd);
    return DosErrorFromErrno(error, true);
  }
  if (SecondLinkTrusted(OwnershipOf(st), directory)) return DosOk;
  close(fd);
  return NoteReason(DosAccessDenied,
                    "has a second hard link, in a directory that " +
                        AccountName(directory.st_uid) +
                        " or another account can write, and is not that account's own: run as "
                        "root, greet reads no such file (" +
                        OwnershipText(OwnershipOf(st)) + ")");
}

// The final name of a walked path, opened where the walk found it and never
// through a link: one that took the name's place after the walk is refused
// as access denied.
// `reads`: the open is for reading, which takes a regular file only.
int OpenWalked(WalkedPath& walked, int flags, bool reads, int& handle, OpenedFile* opened) {
  bool regularOnly = reads;
  struct stat st;
  int fd = walked.Opened;
  walked.Opened = -1;
  if (fd >= 0) {
    // The walk opened it already, and looked at it.
    st = walked.Status;
    if (int code = AdmitStatus(fd, regularOnly, st)) return CloseWalk(walked), code;
  } else {
    fd = OpenAtNoWait(walked.Directory, walked.Name, flags);
    int error = errno;
    if (fd < 0) CloseWalk(walked);
    if (fd < 0 && error == ELOOP)
      return NoteReason(DosAccessDenied,
                        "a symbolic link took its place, and none is followed here");
    if (fd < 0) return DosErrorFromErrno(error, true);
    if (int code = AdmitOpened(fd, regularOnly, st)) return CloseWalk(walked), code;
  }
  int code = reads ? AdmitSecondLink(fd, walked, st) : DosOk;
  CloseWalk(walked);
  if (code != DosOk) return code;
  if (opened) *opened = {IdentifyStatus(st), S_ISREG(st.st_mode), OwnershipOf(st)};
  handle = fd;
  return DosOk;
}

}  // namespace

int DosOpen(std::string_view dosPath, std::uint8_t openMode, int& handle, OpenedFile* opened) {
  CheckTermination();
  int flags;
  switch (openMode & 0x07) {
    case 0: flags = O_RDONLY; break;
    case 1: flags = O_WRONLY; break;
    case 2: flags = O_RDWR; break;
    default: return DosInvalidAccess;
  }
  WalkedPath walked;
  // The walk's last step is the open itself.
  if (int code = WalkDosPath(dosPath, WalkNoFlags, walked, flags | NoWaitFlags)) return code;
  // What is read must be a file: a FIFO or a device would block the read or
  // never end it. Writing to a device (the null device, a full one) is fine.
  return OpenWalked(walked, flags, flags != O_WRONLY, handle, opened);
}

int DosCreate(std::string_view dosPath, int& handle, OpenedFile* opened) {
  CheckTermination();
  WalkedPath walked;
  if (int code = WalkDosPath(dosPath, WalkForCreate, walked)) return code;
  return OpenWalked(walked, O_RDWR | O_CREAT | O_TRUNC, false, handle, opened);
}

int DosRead(int handle, void* buffer, std::size_t count, std::size_t& got) {
  CheckTermination();
  got = 0;
  ssize_t n;
  do {
    n = read(handle, buffer, count);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return DosErrorFromErrno(errno);
  got = static_cast<std::size_t>(n);
  return DosOk;
}

int DosReadAt(int handle, void* buffer, std::size_t count, std::int64_t position,
              std::size_t& got) {
  CheckTermination();
  got = 0;
  if (position < 0) return DosAccessDenied;
  ssize_t n;
  do {
    n = pread(handle, buffer, count, static_cast<off_t>(position));
  } while (n < 0 && errno == EINTR);
  if (n < 0) return DosErrorFromErrno(errno);
  got = static_cast<std::size_t>(n);
  return DosOk;
}

int DosWrite(int handle, const void* buffer, std::size_t count) {
  CheckTermination();
  return DosWriteUnchecked(handle, buffer, count);
}

int DosWriteUnchecked(int handle, const void* buffer, std::size_t count) {
  // Nothing written and no error (ENOSPC here): the disk takes no more, 101.
  return DosErrorFromErrno(WriteFully(handle, buffer, count));
}

int DosSeek(int handle, std::int64_t position) {
  CheckTermination();
  if (position < 0) return DosAccessDenied;
  if (lseek(handle, static_cast<off_t>(position), SEEK_SET) < 0) {
    return DosErrorFromErrno(errno);
  }
  return DosOk;
}

int DosFileSize(int handle, std::int64_t& size) {
  CheckTermination();
  struct stat st;
  if (fstat(handle, &st) != 0) return DosErrorFromErrno(errno);
  size = static_cast<std::int64_t>(st.st_size);
  return DosOk;
}

int DosCutHere(int handle) {
  off_t end = lseek(handle, 0, SEEK_CUR);
  if (end < 0) return DosErrorFromErrno(errno);
  while (ftruncate(handle, end) != 0) {
    if (errno != EINTR) return DosErrorFromErrno(errno);
  }
  return DosOk;
}

int DosClose(int handle) {
  CheckTermination();
  // Linux releases the descriptor even when close reports EINTR: never retry.
  if (close(handle) != 0 && errno != EINTR) {
    return DosErrorFromErrno(errno);
  }
  return DosOk;
}

bool DosIsRegularFile(int handle) {
  struct stat st;
  return fstat(handle, &st) == 0 && S_ISREG(st.st_mode);
}

FileIdentity IdentifyFile(std::string_view dosPath) {
  // The file as the walk found it, on the descriptor it looked at: the name
  // is not resolved a second time.
  WalkedPath walked;
  if (WalkDosPath(dosPath, WalkNoFlags, walked) != DosOk) return {};
  CloseWalk(walked);
  return IdentifyStatus(walked.Status);
}

FileIdentity IdentifyHandle(int handle) {
  bool regular;
  return IdentifyHandle(handle, regular);
}

FileIdentity IdentifyHandle(int handle, bool& regular) {
  struct stat st;
  regular = false;
  if (fstat(handle, &st) != 0) return {};
  regular = S_ISREG(st.st_mode);
  return IdentifyStatus(st);
}
