// Replacing a file whole through DOS names and codes: the DOS path walked
// (platform/dos/dos_path.h), then the whole-file replacement
// (platform/base/whole_file.h), so that a run that fails half way, or a
// power loss, leaves the old file as it was.
#pragma once

#include <string_view>

#include "platform/base/whole_file.h"
#include "platform/dos/dos_files.h"

struct Replacement {
  bool Active = false;  // a temporary file waits to be renamed
  WholeFile File;
};

extern Replacement PendingReplacement;

// Opens a file to be rewritten whole, never over one of `inputs` (the run's
// own files, identified on their open descriptors). Refused with 5: a
// symbolic link owned by another account on the way or as the name, a FIFO
// or a socket (never opened), one of the inputs, a file with a second hard
// link in a directory that another account may write, and (run as root) a
// directory that another account may write; the diagnostic line then
// names the file and why. Written in place where the whole-file way is
// impossible by its nature (a device, a second hard link where only root
// and this account may write, an owner or group that cannot be kept, a
// directory that takes no new file). Returns a DOS error code.
[[nodiscard]] int DosCreateReplacing(std::string_view dosPath, const FileIdentity* inputs,
                                     int inputCount, int& handle, OpenedFile* opened = nullptr);

// The file that DosCreateReplacing is to replace later in the run, looked
// up ahead for the files made before it, which must never be it: its
// identity, or none when it does not exist or cannot be reached (the create
// then tells why). A walk that found the file by its exact name is kept for
// the create of the same path, so that the file identified is the one
// replaced and the path is resolved once.
FileIdentity DosLookUpReplaced(std::string_view dosPath);

// After the last write of a handle that DosCreateReplacing gave: the
// temporary file is synced, closed and renamed into the file's place (5
// when the name now holds one of the inputs). Returns a DOS error code; on
// failure the temporary file is removed and the old file stays.
[[nodiscard]] int DosFinishReplacing(int handle);

// Removes the temporary file of a replacement that did not finish, and
// drops a look-up kept for one.
void DosAbandonReplacing();
