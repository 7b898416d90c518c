// Opening a path one name at a time, each relative to the directory before
// it and never through a symbolic link that another account made: what the
// walk finds is a directory descriptor and a name in it, so that every later
// step (the open, a create, a rename) acts on what was checked and no name is
// resolved twice.
#pragma once

#include <sys/stat.h>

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
  // ended before it; CloseWalk closes it (never the run directory).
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
  // Found: the final file's status, from the descriptor that the walk opened
  // it with (the file a trusted final link leads to): its identity and kind
  // without a second look.
  struct stat Status {};
  // Found with a final open asked for: the file opened so, for the caller
  // to take (CloseWalk closes it if nobody did); -1 when the walk found it
  // another way (a link followed, a name matched ignoring case, an open that
  // failed) and the caller opens it.
  int Opened = -1;
  bool FinalIgnoringCase = false;  // the final name was matched ignoring case
  // Where a walk that did not get to its file stopped, for messages: the
  // name it could not take (in Shown), and whether that name came from a
  // symbolic link's text, then the link (its path as the walk showed it)
  // and that text.
  std::string StoppedAt;
  bool StoppedInLink = false;
  std::string Link;
  std::string LinkText;
};

// How a walk goes: options that may be joined with |.
enum WalkFlags : unsigned {
  WalkNoFlags = 0,
  // From the root, not from the run directory (the current one).
  WalkFromRoot = 1u << 0,
  // A component of the given path that has no exact match takes the first
  // entry in byte order that matches it ignoring ASCII case.
  WalkIgnoreCase = 1u << 1,
  // A final name that is a symbolic link is Found as the link itself, not
  // followed (for a file never to be reached through one: opening it with
  // O_NOFOLLOW then fails).
  WalkNoFollowFinal = 1u << 2,
};
inline constexpr WalkFlags operator|(WalkFlags a, WalkFlags b) { return WalkFlags(unsigned(a) | unsigned(b)); }

// Walks components from the root or the run directory. "." and ".." are
// passed to the system as they are; "." on the way is the directory itself,
// not opened again. A symbolic link met on the way, or as the final name,
// is followed only when LinkTrusted; its text is walked from the link's
// directory (from the root when it starts with '/'), by exact names; at
// most 40 links. finalOpen (open flags without O_CREAT), when not -1: the
// final name is first opened with them (and O_NOFOLLOW), which is all the
// look it needs when that succeeds: Opened.
WalkResult WalkPath(const std::vector<std::string_view>& components, WalkFlags flags,
                    WalkedPath& walked, int finalOpen = -1);
// A host path: '/' separates, names match exactly.
WalkResult WalkHostPath(std::string_view hostPath, WalkedPath& walked);
// A directory as a walk shows it and a name in it, joined by one '/'.
std::string JoinPath(std::string shown, std::string_view name);
// The walked directory and name joined.
std::string ShownPath(const WalkedPath& walked);
// A path as a person reads it in a message, the one way every message makes
// one: "." on the way dropped, and a path from the run directory (""
// being the run directory itself) told from the current directory's own
// path.
std::string MessagePath(std::string_view shown);
void CloseWalk(WalkedPath& walked);

// The run directory: the current directory opened once (O_PATH) at the
// program's start, from which every relative walk then starts, so that a
// run's files are all looked up in one directory however often "." would
// have been resolved. Without it (or when it could not be opened) each walk
// opens "." itself.
// Fixing it again keeps the one already open: the directory that was looked
// at is the one used.
void FixRunDirectory();
void ReleaseRunDirectory();
// The run directory's descriptor, or -1 when none is fixed.
int RunDirectoryDescriptor();
// Closes a directory descriptor that a walk gave, unless it is the run
// directory, which stays open for the run; sets it to -1.
void CloseWalkedDirectory(int& directory);
// The status of a walk's directory for the rule of the directories written
// into (file_trust.h): the run directory's is taken once for the run, as a
// directory that root owns and no other account may write changes its
// owner or mode only by root's hand, and one refused stops the run; any
// other's at each ask. False with errno set when it cannot be taken.
bool WalkedDirectoryStatus(int directory, struct stat& st);
