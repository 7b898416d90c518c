// Replacing a file whole: the new contents go to a temporary file beside it,
// which takes the old file's place only once it is complete, so that a run
// that fails half way leaves the old file as it was.
#pragma once

#include <string>
#include <string_view>

struct Replacement {
  bool Active = false;       // a temporary file waits to be renamed
  std::string TemporaryPath;
  std::string TargetPath;    // the file it replaces (a link's target, not the link)
};

extern Replacement PendingReplacement;

// Opens a file to be rewritten whole: an existing one is first opened for
// writing without truncating (so that a file that may not be written fails
// as a create would), then the writes go to a temporary file made
// exclusively in its directory, with its permission bits, owner and group.
// Where that cannot serve (not a regular file, more than one hard link, an
// owner or group that cannot be kept, a directory that takes no new file, a
// dangling link) the file is truncated and written in place, as a create
// does. Returns a DOS error code.
[[nodiscard]] int DosCreateReplacing(std::string_view dosPath, int& handle);

// After the handle's close succeeded: the temporary file takes the target's
// place. Returns a DOS error code; on failure the temporary file is removed.
[[nodiscard]] int DosFinishReplacing();

// Removes the temporary file of a replacement that did not finish.
void DosAbandonReplacing();
