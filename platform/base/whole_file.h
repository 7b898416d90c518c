// Replacing a file whole, for every program that writes one for others to
// read: the new contents go to a temporary file in the file's directory,
// on the disk before a rename puts them in the old file's place, so that a
// reader, a failed run or a power loss leaves the old file or the whole new
// one, never a cut one. Every step acts on the walked directory's
// descriptor and a name in it, so that no name is resolved twice.
#pragma once

#include <string>

#include "platform/base/file_identity.h"
#include "platform/base/path_walk.h"

inline constexpr int WholeFileInputSlots = 8;

struct WholeFileRules {
  // A FIFO or a socket is refused (a file for others to read is wanted);
  // otherwise a FIFO of root's or the running account's is written into
  // when a reader holds it open, and one without a reader is refused at
  // once (the open never waits), as is one of another account's.
  bool FilesOnly = false;
  // Run as root, the directory must be root's and written by no other
  // account (DirectoryTrusted): otherwise refused.
  bool TrustedDirectoryOnly = false;
  // Files that are never written over, in place or by the rename: what the
  // program reads, as identified on their open descriptors.
  const FileIdentity* Inputs = nullptr;
  int InputCount = 0;
};

// Why a file is written in place rather than replaced whole: the whole-file
// way is impossible by its nature.
enum class WholeFileInPlace {
  No,            // replaced whole (or nothing started)
  NotAFile,      // a device, or a FIFO where one is taken
  SecondLink,    // more than one hard link, which a rename would part
  OwnerNotKept,  // an owner or group that a new file cannot be given
  NoNewFiles,    // a directory whose permissions or mount take no new file
};

struct WholeFile {
  int Fd = -1;             // where the new contents go
  WholeFileInPlace InPlaceBecause = WholeFileInPlace::No;
  FileIdentity Identity;   // the file Fd is open on, and whether a regular one,
  bool Regular = false;    // as its open saw them
  bool Replacing = false;  // Fd is the temporary file that the finish renames
  int Directory = -1;      // the walked directory (O_PATH), owned here
  int Old = -1;            // the old file, for a rename that the system refuses (a mount point)
  std::string Name;        // the file in Directory
  std::string TemporaryName;
  std::string Shown;  // the path, for messages
  FileIdentity Inputs[WholeFileInputSlots];
  int InputCount = 0;
};

enum class WholeFileResult {
  Done,
  Failed,   // the system refused a step: Error
  Refused,  // a rule refused the file: Cause says why
};

enum class WholeFileRefusal {
  None,
  Link,        // a symbolic link took the name's place after the walk
  NotAFile,    // a FIFO or a socket, with FilesOnly
  Input,       // the name holds one of the inputs
  Directory,   // the directory may be written by another account
  SecondLink,  // more than one hard link, in a directory another account may write
  OthersFifo,  // a FIFO of an account other than root and the running one
  NoReader,    // a FIFO that no reader holds open
};

struct WholeFileOutcome {
  WholeFileResult Result = WholeFileResult::Done;
  int Error = 0;  // the errno of Failed (EACCES for Refused)
  WholeFileRefusal Why = WholeFileRefusal::None;
  std::string Subject;  // for Refused: what is refused, the file or its directory, as walked
  std::string Cause;    // for Refused: why, in words
};

// Starts writing the walked file (Found or Missing), taking over its
// directory's descriptor. An existing file is first opened for writing
// without truncating and without waiting (a file that may not be written
// fails as a create would). Written in place only where the whole-file way
// is impossible by its nature: a device, a FIFO (unless FilesOnly), a file
// with more than one hard link, an owner or group that cannot be kept, a
// directory whose permissions refuse a new file (EACCES, EPERM, EROFS at
// the temporary file's create); a regular file written in place is
// truncated first. Any other failure to make the temporary file is that
// failure, with the old file untouched. Refused: a symbolic link that took
// the name's place after the walk; a file with more than one hard link in a
// directory that another account may write (OthersMayWrite), where that
// account could have linked any file it names to the name; a FIFO of
// another account's, which the walk's look refuses before any open acts on
// it; a FIFO without a reader. From its create on, the temporary file is
// armed for the fatal signals' handler to remove (temporary_file.h).
WholeFileOutcome StartWholeFile(WalkedPath& walked, const WholeFileRules& rules, WholeFile& file);

// What StartWholeFile would do with the walked file, judged without opening
// anything for writing or making anything: Done (with `inPlace` No for a
// replacement whole, or why it would be written in place), or the refusal
// or failure the start would meet. The walk's directory stays the caller's.
WholeFileOutcome PlanWholeFile(const WalkedPath& walked, const WholeFileRules& rules,
                               WholeFileInPlace& inPlace);

// After the last write: the temporary file is put on the disk and, unless
// the name now holds one of the inputs (refused), renamed into its place;
// a rename refused with EBUSY (the file is a mount point) copies the new
// contents into the old file instead. Written in place: the descriptor is
// closed. Everything is closed and released whatever the outcome; on a
// failure the temporary file is removed and the old file stays.
WholeFileOutcome FinishWholeFile(WholeFile& file);

// Gives up: the temporary file is removed, everything closed.
void AbandonWholeFile(WholeFile& file);

// For a file written in place whose descriptor the caller takes over:
// releases the rest (the directory, the old file's second descriptor) and
// leaves Fd open.
void ReleaseWholeFile(WholeFile& file);
