// Whom a file is trusted from: the rules by which a symbolic link is
// followed and a directory is written into, so that another account that
// shares the BBS's directories cannot send the program's reads or writes
// elsewhere.
#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/base/file_identity.h"

// A symbolic link is followed only when root or the effective user owns it.
// Stricter than the kernel's protected links, which trust any link outside
// sticky world-writable directories and trust the directory's owner too.
bool LinkTrusted(const struct stat& link);

// Whether an account other than root and the running one may write into the
// directory (and so plant a name there): another owner, or a write bit for
// group or others.
bool OthersMayWrite(const struct stat& directory);

// When the program runs as root, a directory it writes into must be root's
// with no write bit for group or others; any other account writes where it
// may.
bool DirectoryTrusted(const struct stat& directory);
// Whether that rule looks at directories at all (run as root): otherwise no
// directory's status is needed for it.
bool DirectoriesChecked();

// Why such a directory is refused and what to do, in words: "another
// account can write this directory (owner NAME, mode 0775); ...".
std::string UntrustedDirectoryWords(const struct stat& directory);

// A file whose contents choose what the program writes and where (its
// settings) is obeyed only when no other account can change it: owned by
// root or the running account with no write bit for others; run as root,
// owned by root with no write bit for group or others.
bool SettingsTrusted(const FileOwnership& file);

// Run as root, a file read in a directory that another account may write,
// through a name with a second hard link, is one that account may have
// linked there from anywhere: trusted only when it is the directory
// owner's own (an owner other than root), or one that anybody may read
// anyway.
bool SecondLinkTrusted(const FileOwnership& file, const struct stat& directory);

// "owner NAME, mode 0644": a file's ownership for a message.
std::string OwnershipText(const FileOwnership& file);

// The effective user that the rules trust, looked up once when the program
// starts (FixRunAccount) instead of at every file; without that, at each use.
uid_t RunAccount();
void FixRunAccount();
void ReleaseRunAccount();

// An account's name, or "uid N" when it has none.
std::string AccountName(uid_t uid);
