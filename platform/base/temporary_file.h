// A temporary file beside the file it is to replace: what is written whole
// before a rename puts it in place. From the moment it exists until it is
// renamed or removed, the fatal signals' handler removes it
// (platform/base/signal_ends.h): its create and that arming, and its
// rename or removal and the disarming, each happen with the ending signals
// held, so that a signal at any call finds the file armed and never finds a
// name armed that is gone.
#pragma once

#include <sys/types.h>

#include <string>

// A new, empty file ".greet-XXXXXX" in the directory's descriptor, made
// exclusively (never through a link) and close-on-exec, readable and
// writable, with mode 0600, and armed for removal; its descriptor and name,
// or -1 with errno set when the directory takes no new file (nothing armed).
// The descriptor stays the caller's; the directory's must stay open while
// the file is armed.
int MakeTemporaryIn(int directory, std::string& name, bool besideOld);

// Removes the armed temporary file and disarms.
void RemoveTemporaryIn(int directory, const std::string& name);

// Renames the armed temporary file to target in the same directory and, when
// that succeeds, disarms; 0 or the rename's errno (the file is still armed).
int RenameTemporaryIn(int directory, const std::string& name, const std::string& target);
// At the program's end: the temporary file still armed for removal (a
// replacement that did not finish) removed, as a fatal signal would.
void RemoveArmedTemporary();

// The permission bits that a file created now gets: 0666 less the umask.
mode_t NewFileMode();
