// Becoming the run directory's owner.
#include "platform/base/owner_identity.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/base/file_trust.h"

namespace {

// Turns a root process into the run directory's owner: it looks the account up, sets groups and
// then user, and reads the ids back. A failing step returns through here, with EPERM standing in
// for a zero errno, and ids already changed stay changed.
OwnerOutcome NotBecome(int error, const std::string& account) {
  return {OwnerTaken::Failed, error ? error : EPERM, account};
}

}  // namespace

OwnerOutcome TakeRunDirectoryOwner(const struct stat& directory) {
  if (geteuid() != 0) return {};
  if (directory.st_uid == 0) {
    // Mode 0775 has the group's write bit and is refused; with 0755 root stays root.
    if (directory.st_mode & (S_IWGRP | S_IWOTH)) return {OwnerTaken::Refused, 0, "root"};
    return {};
  }
  uid_t uid = directory.st_uid;
  gid_t gid = directory.st_gid;
  passwd entry;
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  bool known = getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found;
  std::string account = known ? std::string(entry.pw_name) : AccountName(uid);
  // The groups first, while root may still set them; the user last.
  if (known) {
    gid = entry.pw_gid;
    if (initgroups(entry.pw_name, gid) != 0) return NotBecome(errno, account);
  } else if (setgroups(0, nullptr) != 0) {
    // Without a passwd entry the list is emptied, or root's supplementary groups would outlast the
    // change of user.
    return NotBecome(errno, account);
  }
  if (setresgid(gid, gid, gid) != 0) return NotBecome(errno, account);
  // The saved id changes too; left at 0, it would let the process become root again.
  if (setresuid(uid, uid, uid) != 0) return NotBecome(errno, account);
  uid_t ruid, euid, suid;
  gid_t rgid, egid, sgid;
  if (getresuid(&ruid, &euid, &suid) != 0 || getresgid(&rgid, &egid, &sgid) != 0)
    return NotBecome(errno, account);
  if (ruid != uid || euid != uid || suid != uid || rgid != gid || egid != gid || sgid != gid)
    return NotBecome(EPERM, account);
  return {OwnerTaken::Became, 0, account};
}
