// Opening a path one name at a time, each relative to the directory before
// it and never through a symbolic link that another account made: what the
// walk finds is a directory descriptor and a name in it, so that every later
// step (the open, a create, a rename) acts on what was checked and no name is
// resolved twice.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class WalkResult {
  Found,             // Name exists in Directory
  Missing,           // Name does not exist in Directory (a create may make it there)
  DirectoryMissing,  // a directory on the way is missing, or is no directory
  LinkRefused,       // a symbolic link on the way is owned by another account
  Failed,            // the system refused a step: Error
};

struct WalkedPath {
  // The final name's directory (O_PATH, close-on-exec), or -1 when the walk
  // ended before it; CloseWalk closes it.
  int Directory = -1;
  // The final name in it: the exact name, or (ignoring case) the first
  // match in byte order, or as written when nothing matches. A final
  // symbolic link that was trusted has been followed: Name is what it names.
  std::string Name;
  // The directory as far as the walk found it, for messages and for the
  // host path of a name ("" for the current directory).
  std::string Shown;
  bool ThroughLink = false;  // a symbolic link was followed to get here
  int Error = 0;             // the errno of Failed
  // How many of the given components the walk got past (entered, followed
  // or found): the rest, for messages, is the path as it was given.
  std::size_t PathSteps = 0;
  unsigned LinkOwner = 0;    // the owner of the link of LinkRefused
};

// Walks components from the root (absolute) or the current directory.
// "." and ".." are passed to the system as they are. A symbolic link met on
// the way, or as the final name, is followed only when LinkTrusted; its text
// is walked from the link's directory (from the root when it starts with
// '/'), by exact names; at most 40 links. ignoreCase: a component of the
// given path that has no exact match takes the first entry in byte order
// that matches it ignoring ASCII case. followFinalLink false: a final name
// that is a symbolic link is Found as the link itself (for a file that must
// never be reached through one: opening it with O_NOFOLLOW then fails).
WalkResult WalkPath(const std::vector<std::string_view>& components, bool absolute,
                    bool ignoreCase, WalkedPath& walked, bool followFinalLink = true);
// A host path: '/' separates, names match exactly.
WalkResult WalkHostPath(std::string_view hostPath, WalkedPath& walked);
// The walked directory and name joined, for messages.
std::string ShownPath(const WalkedPath& walked);
void CloseWalk(WalkedPath& walked);
