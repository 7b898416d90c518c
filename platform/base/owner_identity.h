// Run as root in a run directory that another account owns (the BBS's own
// directory, from root's crontab), the program becomes that account before
// it opens any file of the run, and for good: it then reads and writes
// exactly what that account may, and every file it makes is that account's.
#pragma once

#include <sys/stat.h>

#include <string>

enum class OwnerTaken {
  Stayed,   // not root, or root in a directory of root's own that only root may write
  Became,   // now the directory's owner, with no way back
  Refused,  // root in a directory of root's that group or others may write
  Failed,   // the change of identity failed: Error
};

struct OwnerOutcome {
  OwnerTaken Result = OwnerTaken::Stayed;
  int Error = 0;
  std::string Account;  // the account become, by name ("uid N" without one)
};

// Takes the run directory's owner's identity when the effective user is
// root and the directory (its status `directory`) is another account's:
// that account's supplementary groups as its login gives them (none when it
// has no passwd entry), its login group (the directory's group without a
// passwd entry), then the user, real, effective and saved alike, checked
// afterwards. Root's own directory is refused when group or others may
// write it.
OwnerOutcome TakeRunDirectoryOwner(const struct stat& directory);
