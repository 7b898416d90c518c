// Every exit status that greet can end with and what it means in a few
// words: the one table that the README's and greet(1)'s lists of exit codes
// must both give, code for code and with these words in each entry.
#pragma once

#include <csignal>

#include "platform/base/error_codes.h"
#include "report/command_line.h"
#include "vevede/vevede.h"

struct ExitStatus {
  int Code;
  const char* Meaning;  // words that each document's entry for the code holds
};

inline constexpr ExitStatus ExitStatuses[] = {
    {0, "done"},
    {ErrBadCoords, "too small for the status window"},
    {DosFileNotFound, "not found"},
    {DosPathNotFound, "not found"},
    {DosNoHandles, "no file handle left"},
    {DosAccessDenied, "access denied"},
    {DosInvalidHandle, "standard output closed"},
    {DosInvalidAccess, "internal error"},
    {DosSharingViolation, "another greet"},
    {RecordTooShort, "cut short"},
    {DosDiskFull, "disk full"},
    {FileNotBound, "internal error"},
    {FileNotOpen, "internal error"},
    {FileNotOpenForInput, "internal error"},
    {FileNotOpenForOutput, "internal error"},
    {InvalidNumber, "not a number"},
    {UsageExitStatus, "unknown option"},
    {DosWriteProtected, "read-only"},
    {DosGeneralFailure, "input or output error"},
    {HeapOverflow, "memory"},
    {128 + SIGHUP, "signal"},
    {128 + SIGQUIT, "signal"},
    {128 + SIGTERM, "signal"},
    {255, "Ctrl-C"},
};
