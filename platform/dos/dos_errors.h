// The one table that turns a POSIX errno into a DOS error code.
#pragma once

#include "platform/base/error_codes.h"
#include "platform/base/failure.h"

// ENOENT becomes 2 (or 3 when `missingDirectory` says a directory on the way
// was missing); see the .cc for the whole table.
[[nodiscard]] int DosErrorFromErrno(int err, bool missingDirectory = false);
// The same code with the errno kept, for the system's words (the code alone
// says "5" for a refusal and a missing permission alike).
[[nodiscard]] Failure FailureFromErrno(int err, bool missingDirectory = false);
