// The trust rules for links and directories.
#include "platform/base/file_trust.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>

namespace {

// The effective user noted at the program's start; its set-up never changes
// it. Known false: looked up at each use (the tests' children change it).
struct {
  bool Known = false;
  uid_t Uid = 0;
} Account;

}  // namespace

uid_t RunAccount() { return Account.Known ? Account.Uid : geteuid(); }

void FixRunAccount() {
  Account.Uid = geteuid();
  Account.Known = true;
}

void ReleaseRunAccount() { Account.Known = false; }

std::string AccountName(uid_t uid) {
  passwd entry;
  passwd* found = nullptr;
  char buffer[1024];
  if (getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found) return found->pw_name;
  return "uid " + std::to_string(uid);
}

bool LinkTrusted(const struct stat& link) { return link.st_uid == 0 || link.st_uid == RunAccount(); }

bool DirectoriesChecked() { return RunAccount() == 0; }

bool OthersMayWrite(const struct stat& directory) {
  return (directory.st_uid != 0 && directory.st_uid != RunAccount()) ||
         (directory.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

bool SettingsTrusted(const FileOwnership& file) {
  if (RunAccount() == 0) return file.Owner == 0 && (file.Mode & (S_IWGRP | S_IWOTH)) == 0;
  return (file.Owner == 0 || file.Owner == RunAccount()) && (file.Mode & S_IWOTH) == 0;
}

bool SecondLinkTrusted(const FileOwnership& file, const struct stat& directory) {
  if (RunAccount() != 0 || file.Links <= 1 || !OthersMayWrite(directory)) return true;
  // The directory owner's own file is the BBS's (a backup's links of its
  // user file): not when that owner is root, whose every file is "its own".
  return (file.Owner == directory.st_uid && directory.st_uid != 0) || (file.Mode & S_IROTH) != 0;
}

std::string OwnershipText(const FileOwnership& file) {
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", unsigned(file.Mode & 07777));
  return "owner " + AccountName(file.Owner) + ", mode " + mode;
}

bool DirectoryTrusted(const struct stat& directory) {
  return !DirectoriesChecked() || !OthersMayWrite(directory);
}

std::string UntrustedDirectoryWords(const struct stat& directory) {
  return "another account can write this directory (" + OwnershipText(OwnershipOf(directory)) +
         "); run as root, greet writes only into directories that no other account can write: " +
         "run greet as the directory's account instead (User= in the systemd unit, the user " +
         "field of the cron.d line), or start it in a run directory that account owns, which " +
         "greet then runs as";
}
