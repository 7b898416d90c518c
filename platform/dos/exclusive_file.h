// Creating a file that this run alone rewrites (the new-caller list): never
// through a link, only a regular file, never one of the run's other files,
// and never while another run holds it.
#pragma once

#include <string_view>

#include "platform/dos/dos_files.h"

struct HeldLocks {
  // Descriptors that keep an advisory lock until the program ends (the file
  // itself may be closed and opened again meanwhile); each is the open file
  // that its create made, and what a read-back duplicates.
  int Handles[4] = {-1, -1, -1, -1};
  int Count = 0;
};

extern HeldLocks Locks;

// Opens or creates the file without following a link, without truncating
// and without waiting; then refuses with 5 a symbolic link, anything but a
// regular file, the same file as any of `others` (those that exist), and a
// file that another run has locked; only then takes the lock (held until
// ReleaseHeldLocks). The file is not truncated: the old bytes are written
// over and the writer cuts the file where its writes end (DosCutHere),
// which spares the file system the freeing of every block and the
// allocation of each again. Returns a DOS error code.
[[nodiscard]] int DosCreateExclusive(std::string_view dosPath, const FileIdentity* others,
                                     int otherCount, int& handle);

// Opens a file that DosCreateExclusive made in this run again, from its first
// byte, through the open file that its lock keeps, never by its name: a link
// or another file that took the name since is not what is read. 6 (invalid
// handle) when no such file is held.
[[nodiscard]] int DosReopenExclusive(const FileIdentity& file, int& handle);

// Gives up every lock still held (the program's end).
void ReleaseHeldLocks();
