// Replacing a file whole through DOS names and codes: the DOS path walked
// (platform/dos/dos_path.h), then the whole-file replacement
// (platform/base/whole_file.h), so that a run that fails half way, or a
// power loss, leaves the old file as it was. The replacement belongs to
// whoever holds it (a text file): nothing of it is kept here.
#pragma once

#include <string_view>

#include "platform/base/failure.h"
#include "platform/base/whole_file.h"
#include "platform/dos/dos_files.h"

// The look at the file that a create is to replace later in the run, taken
// ahead for the files made before it, which must never be it, and handed
// to that create: the file identified is the one replaced, and its path is
// walked once.
struct LookedUp {
  FileIdentity Identity;  // the file found, or none (missing, or out of reach)
  int Code = 0;           // the walk's DOS code: 2 when the file does not exist
  // The walk, kept for the create when it found the file by its exact name
  // (a name matched ignoring case is walked again: another spelling made
  // meanwhile may be the better match then).
  bool Kept = false;
  WalkedPath Walk;
};

// The look: Identity, and the walk kept when it can be.
LookedUp DosLookUpReplaced(std::string_view dosPath);
// Gives up what a look keeps (its directory's descriptor).
void DosDropLookUp(LookedUp& ahead);

// Opens a file to be rewritten whole, never over one of `inputs` (the run's
// own files, identified on their open descriptors), through the walk that
// `ahead` kept for it, if any (taken over), else walking the path. Refused
// with 5: a symbolic link owned by another account on the way or as the
// name, a FIFO or a socket, one of the inputs, a second hard link in a
// directory another account may write, and (run as root) a directory that
// another account may write. Written in place where the whole-file way is
// impossible by its nature (a device, a second hard link, an owner or group
// that cannot be kept, a directory that takes no new file): `file` says
// which, and why (WholeFile.Replacing, InPlaceBecause); its Fd is the
// handle to write.
[[nodiscard]] Failure DosCreateReplacing(std::string_view dosPath, LookedUp* ahead,
                                         const FileIdentity* inputs, int inputCount,
                                         WholeFile& file);

// What DosCreateReplacing would do, judged by the same rules without
// opening anything for writing or making anything: its failure, or none
// with `inPlace` saying whether the file would be replaced whole (No) or
// why it would be written in place.
[[nodiscard]] Failure DosPlanReplacing(std::string_view dosPath, const FileIdentity* inputs,
                                       int inputCount, WholeFileInPlace& inPlace);

// After the last write: a replacement's temporary file is synced, closed
// and renamed into the file's place (5 when the name now holds one of the
// inputs); a file written in place is closed. On failure the temporary file
// is removed and the old file stays.
[[nodiscard]] Failure DosFinishReplacing(WholeFile& file);

// Gives up: the temporary file is removed, everything closed.
void DosAbandonReplacing(WholeFile& file);
