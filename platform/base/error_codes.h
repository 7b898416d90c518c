// Every code that a failed operation or the program's end can carry: the DOS
// error codes that the file services report, and the run-time's own codes.
// No other file writes one of these numbers.
#pragma once

enum ErrorCode : int {
  DosOk = 0,
  DosFileNotFound = 2,
  DosPathNotFound = 3,
  DosNoHandles = 4,
  DosAccessDenied = 5,
  DosInvalidHandle = 6,
  DosInvalidAccess = 12,      // an open-mode byte with access bits above 2
  DosSharingViolation = 32,   // the file is locked by another run
  RecordTooShort = 100,       // a record read got fewer bytes than one record
  DosDiskFull = 101,          // a write put fewer bytes on the disk than asked
  FileNotBound = 102,
  FileNotOpen = 103,
  FileNotOpenForInput = 104,
  FileNotOpenForOutput = 105,
  InvalidNumber = 106,        // the number reader found no whole number
  DosWriteProtected = 150,    // critical error 0 + 150
  DosGeneralFailure = 162,    // critical error 12 + 150
  HeapOverflow = 203,         // the heap cannot supply a block
};
