// POSIX errors as DOS error codes: the one place where the two meet.
#include "platform/dos/dos_errors.h"

#include <cerrno>

#include "platform/base/diagnostic.h"

static int CodeOf(int err, bool missingDirectory) {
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
    case EPIPE:
      return DosDiskFull;
    default:
      return DosAccessDenied;
  }
}

int DosErrorFromErrno(int err, bool missingDirectory) {
  int code = CodeOf(err, missingDirectory);
  // The code alone says "5" for a refusal and a missing permission alike.
  if (code != DosOk) NoteErrno(code, err);
  return code;
}
