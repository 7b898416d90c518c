// Creating a file that this run alone rewrites (the new-caller list): never
// through a link, only a regular file with no second name, never one of the
// run's other files, never one that another account could hold open, and
// never while another run holds it; then read back through what was made.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos/dos_files.h"

struct HeldLocks {
  // Descriptors that keep an advisory lock until the program ends (the file
  // itself may be closed and opened again meanwhile); each is the open file
  // that its create made, and what a read-back duplicates.
  int Handles[4] = {-1, -1, -1, -1};
  FileIdentity Files[4];  // the file each one is open on, as its create saw it
  // Where each was made: its directory (a descriptor of its own), its name
  // there, the directory as its walk showed it, and whether the file is a
  // fresh one that this run put in an old one's place.
  int Directories[4] = {-1, -1, -1, -1};
  std::string Names[4];
  std::string Shown[4];
  bool Fresh[4] = {};
  int Count = 0;
};

extern HeldLocks Locks;

// Walks to the file's directory; when the program runs as root, that
// directory must be one no other account can write (file_trust.h), else the
// create is refused with 5, the failure naming the directory. Then opens
// or creates the file there (mode 0600) without following a link,
// without truncating and without waiting, and refuses with 5 anything but a
// regular file, a file with more than one hard link, the same file as any
// of `others` (those that exist), and a file that another run has locked.
// A file that another account could have opened (a group or other
// permission bit, or another owner) is first replaced by a fresh one, so
// that no descriptor opened on it before, nor a lock taken through one,
// reaches the run's file. The file is left with mode 0600 and the lock held
// until ReleaseHeldLocks. It is not truncated: the old bytes are written over
// and the writer cuts the file where its writes end (DosCutHere), which
// spares the file system the freeing of every block and the allocation of
// each again. Returns the failure: none, or its DOS error code (32 when
// another run holds the lock, or keeps replacing the file under each lock).
[[nodiscard]] Failure DosCreateExclusive(std::string_view dosPath, const FileIdentity* others,
                                         int otherCount, int& handle, OpenedFile* opened = nullptr);

// Opens a file that DosCreateExclusive made in this run again, from its first
// byte, through the open file that its lock keeps, never by its name: a link
// or another file that took the name since is not what is read. 6 (invalid
// handle) when no such file is held.
[[nodiscard]] Failure DosReopenExclusive(const FileIdentity& file, int& handle,
                                         OpenedFile* opened = nullptr);

// What DosCreateExclusive would do, by its rules, without opening anything
// for writing or making anything: its failure (32 when another run holds
// the lock now), or none, with `fresh` when the file would be replaced by a
// fresh one. The lock is tried on a read-only descriptor and let go at once.
[[nodiscard]] Failure DosPlanExclusive(std::string_view dosPath, const FileIdentity* others,
                                       int otherCount, bool& fresh);

// A file that this run alone reads and writes, with no name at all (where
// a trial run keeps its list): made unlinked in the temporary directory
// (TMPDIR, else /tmp), mode 0600, and read back as DosCreateExclusive's
// files are (DosReopenExclusive); nothing is locked, nothing left behind.
[[nodiscard]] Failure DosCreateAnonymous(int& handle, OpenedFile* opened = nullptr);

// Whether the name of a file that DosCreateExclusive made in this run still
// leads to it: its lock keeps other runs out only so long. When another
// run's exchange has put another regular file there, 32 (and a fresh file
// of this run's is removed from under the hidden name it lies under now).
[[nodiscard]] Failure DosCheckExclusive(const FileIdentity& file);

// Gives up every lock still held (the program's end).
void ReleaseHeldLocks();
