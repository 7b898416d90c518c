// What strace -f showed of a file replaced whole: the temporary file's
// create, its sync, the rename onto the file's name and the directory's
// sync after it. The trace needs the calls openat, fsync, fdatasync,
// rename, renameat and renameat2.
#pragma once

#include <string>

struct ReplacementTrace {
  std::string TemporaryMode;  // the mode the ".greet-" file was created with; "" for none
  bool SyncedBeforeRename = false;  // its fsync came first, before every rename onto the name
  bool Renamed = false;             // the last rename onto the name succeeded
  // After that rename, the directory it renamed in was opened and synced.
  bool DirectorySynced = false;
};

// The trace's steps for the file whose last name is `name`.
ReplacementTrace ReadReplacementTrace(const std::string& tracePath, const std::string& name);
