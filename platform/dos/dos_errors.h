// The one table that turns a POSIX errno into a DOS error code.
#pragma once

#include "platform/base/error_codes.h"

// ENOENT becomes 2 (or 3 when `missingDirectory` says a directory on the way
// was missing); see the .cc for the whole table.
[[nodiscard]] int DosErrorFromErrno(int err, bool missingDirectory = false);
