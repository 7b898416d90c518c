// The DOS error codes that file operations report, and the one table that
// turns a POSIX errno into them.
#pragma once

enum DosError : int {
  DosOk = 0,
  DosFileNotFound = 2,
  DosPathNotFound = 3,
  DosNoHandles = 4,
  DosAccessDenied = 5,
  DosInvalidAccess = 12,     // an open-mode byte with access bits above 2
  DosDiskFull = 101,         // the run-time's code for a short write
  DosWriteProtected = 150,   // critical error 0 + 150
  DosGeneralFailure = 162,   // critical error 12 + 150
};

// ENOENT becomes 2 (or 3 when `missingDirectory` says a directory on the way
// was missing); see the .cc for the whole table.
int DosErrorFromErrno(int err, bool missingDirectory = false);
