// The trust rules for links and directories.
#include "platform/base/file_trust.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>

std::string AccountName(uid_t uid) {
  passwd entry;
  passwd* found = nullptr;
  char buffer[1024];
  if (getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found) return found->pw_name;
  return "uid " + std::to_string(uid);
}

bool LinkTrusted(const struct stat& link) { return link.st_uid == 0 || link.st_uid == geteuid(); }

bool DirectoryTrusted(const struct stat& directory) {
  if (geteuid() != 0) return true;
  return directory.st_uid == 0 && (directory.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string UntrustedDirectoryReason(const std::string& shown, const struct stat& directory) {
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", unsigned(directory.st_mode & 07777));
  return shown + ": another account can write this directory (owner " +
         AccountName(directory.st_uid) + ", mode " + mode +
         "); run as root, greet writes only into directories that no other account can write: " +
         "run greet as the directory's account instead (User= in the systemd unit, the user " +
         "field of the cron.d line)";
}
