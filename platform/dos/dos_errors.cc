// POSIX errors as DOS error codes: the one place where the two meet.
#include "platform/dos/dos_errors.h"

#include <cerrno>

// A switch sorts the errno into a few DOS codes, and FailureFromErrno pairs that code with the
// errno itself; missingDirectory matters to ENOENT alone.
int DosErrorFromErrno(int err, bool missingDirectory) {
  switch (err) {
    case 0:
      return DosOk;
    case ENOENT:
      return missingDirectory ? DosPathNotFound : DosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return DosPathNotFound;
    case EMFILE:
    case ENFILE:
      return DosNoHandles;
    case EACCES:
    case EPERM:
    case EISDIR:
      return DosAccessDenied;
    case EROFS:
      return DosWriteProtected;
    case EIO:
      return DosGeneralFailure;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
    // A pipe whose reader is gone takes no more bytes, like a full disk.
    case EPIPE:
      return DosDiskFull;
    default:
      // An errno not listed, such as EINVAL, still counts as a failure.
      return DosAccessDenied;
  }
}

Failure FailureFromErrno(int err, bool missingDirectory) {
  return SystemFailure(DosErrorFromErrno(err, missingDirectory), err);
}
