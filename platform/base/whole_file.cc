// Replacing a file whole on the walked directory's descriptor.
#include "platform/base/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/base/file_trust.h"
#include "platform/base/full_write.h"
#include "platform/base/open_at.h"
#include "platform/base/temporary_file.h"

namespace {

void CloseQuietly(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

WholeFileOutcome Failed(int error) {
  return {WholeFileResult::Failed, error, WholeFileRefusal::None, "", ""};
}

// A refusal of the file, and why.
WholeFileOutcome Refused(WholeFileRefusal why, const WholeFile& file, const std::string& cause) {
  return {WholeFileResult::Refused, EACCES, why, file.Shown, cause};
}

WholeFileOutcome InputRefused(const WholeFile& file) {
  return Refused(WholeFileRefusal::Input, file, "is a file that this run reads, never written over");
}

// Whose FIFO is written into: root's and the running account's. Another
// account's could hand the page to whoever reads it.
bool OwnedHere(const struct stat& st) { return st.st_uid == 0 || st.st_uid == RunAccount(); }

// A FIFO rule that refuses the file as the walk or the open saw it.
bool FifoRefused(const WholeFile& file, const WholeFileRules& rules, const struct stat& st,
                 WholeFileOutcome& outcome) {
  if (rules.FilesOnly && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) {
    outcome = Refused(WholeFileRefusal::NotAFile, file, "is no regular file (a FIFO or a socket)");
    return true;
  }
  if (!rules.FilesOnly && S_ISFIFO(st.st_mode) && !OwnedHere(st)) {
    outcome = Refused(WholeFileRefusal::OthersFifo, file,
                      "a FIFO that belongs to another account (" + AccountName(st.st_uid) +
                          "), not written");
    return true;
  }
  return false;
}

// The descriptor waits again on its writes: only the open must not wait.
void Blocking(int fd) {
  int status = fcntl(fd, F_GETFL);
  if (status != -1) fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
}

bool IsInput(const WholeFile& file, const struct stat& st) {
  FileIdentity self = IdentifyStatus(st);
  for (int i = 0; i < file.InputCount; ++i)
    if (SameFile(self, file.Inputs[i])) return true;
  return false;
}

// The old file's descriptor becomes the one written.
WholeFileOutcome InPlace(WholeFile& file, int old, const struct stat& st, WholeFileInPlace why) {
  file.InPlaceBecause = why;
  Blocking(old);
  if (S_ISREG(st.st_mode)) {
    int error = 0;
    while (ftruncate(old, 0) != 0) {
      if (errno != EINTR) {
        error = errno;
        break;
      }
    }
    if (error != 0) {
      close(old);
      return Failed(error);
    }
  }
  file.Fd = old;
  file.Identity = IdentifyStatus(st);
  file.Regular = S_ISREG(st.st_mode);
  return {};
}

// The temporary file, armed for removal as it is made (temporary_file.h)
// and so the file's to remove whatever ends its start: -1 with errno set
// when none could be made.
int MakeTemporary(WholeFile& file, bool besideOld) {
  std::string temporary;
  int fd = MakeTemporaryIn(file.Directory, temporary, besideOld);
  if (fd < 0) return -1;
  file.Fd = fd;
  file.TemporaryName = std::move(temporary);
  file.Replacing = true;
  return fd;
}

// Closed, removed and disarmed; the file is as before it was made.
void RemoveTemporary(WholeFile& file) {
  if (!file.Replacing) return;
  CloseQuietly(file.Fd);
  RemoveTemporaryIn(file.Directory, file.TemporaryName);
  file.Replacing = false;
  file.TemporaryName.clear();
}

// A new file's descriptor, looked at once.
int Know(WholeFile& file, int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return errno;
  file.Identity = IdentifyStatus(st);
  file.Regular = S_ISREG(st.st_mode);
  return 0;
}

// A directory that refuses new files by its permissions or its mount:
// the whole-file way is impossible there.
bool RefusesNewFiles(int error) { return error == EACCES || error == EPERM || error == EROFS; }

WholeFileOutcome StartMissing(WholeFile& file) {
  int fd = MakeTemporary(file, false);
  if (fd < 0) {
    int error = errno;
    if (!RefusesNewFiles(error)) return Failed(error);
    // As a create would: the same refusal, most likely, and its own code.
    fd = OpenAt(file.Directory, file.Name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0) return Failed(errno);
    file.Fd = fd;
    file.InPlaceBecause = WholeFileInPlace::NoNewFiles;
    if (int error = Know(file, fd)) return Failed(error);
    return {};
  }
  int error = fchmod(fd, NewFileMode()) != 0 ? errno : Know(file, fd);
  if (error != 0) {
    AbandonWholeFile(file);
    return Failed(error);
  }
  return {};
}

// A second hard link where another account may write the directory: that
// account may have made it to any file that it cannot write itself, which
// a write in place would then change. Refused, with the directory's owner
// and mode; Done where only root and the running account may write.
WholeFileOutcome SecondLinkRule(WholeFile& file, const struct stat& st,
                                const std::string& directoryShown) {
  struct stat directory;
  if (!WalkedDirectoryStatus(file.Directory, directory)) return Failed(errno);
  if (!OthersMayWrite(directory)) return {};
  return Refused(WholeFileRefusal::SecondLink, file,
                 "it has " + std::to_string(st.st_nlink) + " hard links and another account " +
                     "can write " + directoryShown + " (" + OwnershipText(OwnershipOf(directory)) +
                     "): a link made there may lead to any file, so it is " +
                     "not written in place; remove the other links, or write into a " +
                     "directory that no other account can write");
}

// The walked directory, as a refusal's words name it.
std::string DirectoryShown(const WalkedPath& walked) {
  return walked.Shown.empty() ? "the current directory" : walked.Shown;
}

// The start's and the plan's view of the walked file: its directory's
// descriptor (still the walk's), its name and path, and the inputs.
void TakeTarget(WholeFile& file, const WalkedPath& walked, const WholeFileRules& rules) {
  file.Directory = walked.Directory;
  file.Name = walked.Name;
  file.Shown = ShownPath(walked);
  for (int i = 0; i < rules.InputCount && file.InputCount < WholeFileInputSlots; ++i)
    file.Inputs[file.InputCount++] = rules.Inputs[i];
}

// Run as root, with TrustedDirectoryOnly: the directory must be one that no
// other account can write; Done where the rule holds or does not apply.
WholeFileOutcome DirectoryRule(const WalkedPath& walked, const WholeFileRules& rules) {
  if (!rules.TrustedDirectoryOnly || !DirectoriesChecked()) return {};
  struct stat directory;
  if (!WalkedDirectoryStatus(walked.Directory, directory)) return Failed(errno);
  if (DirectoryTrusted(directory)) return {};
  return {WholeFileResult::Refused, EACCES, WholeFileRefusal::Directory, walked.Shown,
          UntrustedDirectoryWords(directory)};
}

WholeFileOutcome StartExisting(WholeFile& file, const WholeFileRules& rules, int old,
                               const struct stat& st, const std::string& directoryShown) {
  WholeFileOutcome refused;
  if (FifoRefused(file, rules, st, refused)) {
    close(old);
    return refused;
  }
  if (!S_ISCHR(st.st_mode) && IsInput(file, st)) {
    close(old);
    return InputRefused(file);
  }
  if (st.st_nlink > 1) {
    WholeFileOutcome outcome = SecondLinkRule(file, st, directoryShown);
    if (outcome.Result != WholeFileResult::Done) {
      close(old);
      return outcome;
    }
  }
  if (!S_ISREG(st.st_mode)) return InPlace(file, old, st, WholeFileInPlace::NotAFile);
  if (st.st_nlink > 1) return InPlace(file, old, st, WholeFileInPlace::SecondLink);

  int fd = MakeTemporary(file, true);
  if (fd < 0) {
    int error = errno;
    if (RefusesNewFiles(error)) return InPlace(file, old, st, WholeFileInPlace::NoNewFiles);
    close(old);
    return Failed(error);
  }
  struct stat made;
  // fchown clears the set-id bits, so the mode comes after it.
  bool kept = fstat(fd, &made) == 0 &&
              ((made.st_uid == st.st_uid && made.st_gid == st.st_gid) ||
               fchown(fd, st.st_uid, st.st_gid) == 0) &&
              fchmod(fd, st.st_mode & 07777) == 0;
  if (!kept) {
    RemoveTemporary(file);
    return InPlace(file, old, st, WholeFileInPlace::OwnerNotKept);
  }
  file.Old = old;
  file.Identity = IdentifyStatus(made);
  file.Regular = true;
  return {};
}

// The new contents into the old file, from the start of the temporary one.
int CopyInPlace(WholeFile& file) {
  int error = 0;
  while (ftruncate(file.Old, 0) != 0) {
    if (errno != EINTR) return errno;
  }
  std::vector<char> block(64 * 1024);
  off_t position = 0;
  for (;;) {
    ssize_t got = pread(file.Fd, block.data(), block.size(), position);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) break;
    if ((error = WriteFully(file.Old, block.data(), std::size_t(got))) != 0) return error;
    position += got;
  }
  if (fsync(file.Old) != 0 && errno != EINVAL) return errno;
  return 0;
}

// The rename reaches the disk too: the directory is synced where it can be
// read (a directory that may only be searched is left to the system).
void SyncDirectory(int directory) {
  int fd = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

WholeFileOutcome StartWholeFile(WalkedPath& walked, const WholeFileRules& rules, WholeFile& file) {
  file = WholeFile{};
  TakeTarget(file, walked, rules);
  WholeFileOutcome outcome = DirectoryRule(walked, rules);
  walked.Directory = -1;  // the file's now
  if (outcome.Result != WholeFileResult::Done) {
    AbandonWholeFile(file);
    return outcome;
  }

  // A FIFO that is refused is refused as the walk saw it, before an open
  // for writing could release a reader that waits in it; the open's own
  // look below holds the rules all the same.
  if (walked.Status.st_mode != 0 && FifoRefused(file, rules, walked.Status, outcome)) {
    AbandonWholeFile(file);
    return outcome;
  }
  // Write access without truncating, and without waiting on a FIFO or a
  // device: what the old file is decides the way.
  int old = OpenAt(file.Directory, file.Name.c_str(), O_WRONLY | O_NONBLOCK);
  if (old < 0 && errno == ENXIO) {
    // A FIFO without a reader, or a socket.
    struct stat st {};
    bool known = fstatat(file.Directory, file.Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (!known || !FifoRefused(file, rules, st, outcome)) {
      // Waiting for a reader could be for ever.
      if (known && S_ISFIFO(st.st_mode))
        outcome = Refused(WholeFileRefusal::NoReader, file, "a FIFO with no reader");
      else
        errno = ENXIO;
    }
  }
  if (outcome.Result == WholeFileResult::Done && old < 0) {
    int error = errno;
    if (error == ENOENT) {
      outcome = StartMissing(file);
    } else if (error == ELOOP) {
      outcome = Refused(WholeFileRefusal::Link, file,
                        "a symbolic link took its place while it was opened");
    } else {
      outcome = Failed(error);
    }
  } else if (outcome.Result == WholeFileResult::Done) {
    struct stat st;
    if (fstat(old, &st) != 0) {
      outcome = Failed(errno);
      close(old);
    } else {
      outcome = StartExisting(file, rules, old, st, DirectoryShown(walked));
    }
  }
  if (outcome.Result != WholeFileResult::Done) AbandonWholeFile(file);
  return outcome;
}

namespace {

// Whether a file made now in the directory could be given the owner and
// group of `st`, as the start would try: root may give any; another
// account only its own, and a group it is in.
bool OwnerKeepable(const struct stat& st) {
  if (geteuid() == 0) return true;
  if (st.st_uid != geteuid()) return false;
  if (st.st_gid == getegid()) return true;
  std::vector<gid_t> groups(std::size_t(getgroups(0, nullptr) > 0 ? getgroups(0, nullptr) : 0));
  int count = getgroups(int(groups.size()), groups.data());
  for (int i = 0; i < count; ++i)
    if (groups[std::size_t(i)] == st.st_gid) return true;
  return false;
}

}  // namespace

WholeFileOutcome PlanWholeFile(const WalkedPath& walked, const WholeFileRules& rules,
                               WholeFileInPlace& inPlace) {
  inPlace = WholeFileInPlace::No;
  WholeFile file;  // for the rules only: nothing is opened through it, nothing closed
  TakeTarget(file, walked, rules);
  WholeFileOutcome outcome = DirectoryRule(walked, rules);
  if (outcome.Result != WholeFileResult::Done) return outcome;
  bool newFiles = faccessat(walked.Directory, ".", W_OK | X_OK, AT_EACCESS) == 0;
  int newFilesError = errno;
  const struct stat& st = walked.Status;
  if (st.st_mode == 0) {
    // Missing: made new, or refused as its create would be.
    if (newFiles) return {};
    return Failed(newFilesError);
  }
  WholeFileOutcome refused;
  if (FifoRefused(file, rules, st, refused)) return refused;
  if (!S_ISCHR(st.st_mode) && IsInput(file, st)) return InputRefused(file);
  if (st.st_nlink > 1) {
    refused = SecondLinkRule(file, st, DirectoryShown(walked));
    if (refused.Result != WholeFileResult::Done) return refused;
  }
  if (faccessat(walked.Directory, walked.Name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
    return Failed(errno);
  if (!S_ISREG(st.st_mode))
    inPlace = WholeFileInPlace::NotAFile;
  else if (st.st_nlink > 1)
    inPlace = WholeFileInPlace::SecondLink;
  else if (!newFiles && RefusesNewFiles(newFilesError))
    inPlace = WholeFileInPlace::NoNewFiles;
  else if (!newFiles)
    return Failed(newFilesError);
  else if (!OwnerKeepable(st))
    inPlace = WholeFileInPlace::OwnerNotKept;
  return {};
}

WholeFileOutcome FinishWholeFile(WholeFile& file) {
  WholeFileOutcome outcome;
  if (!file.Replacing) {
    if (file.Fd >= 0 && close(file.Fd) != 0 && errno != EINTR) outcome = Failed(errno);
    file.Fd = -1;
    AbandonWholeFile(file);
    return outcome;
  }
  // On the disk before the rename: after a crash the name holds the old
  // file or the whole new one.
  if (fsync(file.Fd) != 0 && errno != EINVAL) {
    outcome = Failed(errno);
  } else {
    // What the rename is about to put out of the way, on its own
    // descriptor: never one of the run's inputs.
    int there = OpenAt(file.Directory, file.Name.c_str(), O_PATH);
    struct stat st;
    if (there >= 0 && fstat(there, &st) == 0 && !S_ISLNK(st.st_mode) && IsInput(file, st))
      outcome = InputRefused(file);
    CloseQuietly(there);
  }
  int error = 0;
  if (outcome.Result == WholeFileResult::Done &&
      (error = RenameTemporaryIn(file.Directory, file.TemporaryName, file.Name)) != 0) {
    // A mount point stays where it is: its contents are replaced instead.
    if (error == EBUSY && file.Old >= 0) error = CopyInPlace(file);
    if (error != 0) outcome = Failed(error);
    RemoveTemporary(file);
  } else if (outcome.Result == WholeFileResult::Done) {
    file.Replacing = false;
    SyncDirectory(file.Directory);
  }
  // Synced before: a close can report nothing more about these bytes.
  AbandonWholeFile(file);
  return outcome;
}

void AbandonWholeFile(WholeFile& file) {
  CloseQuietly(file.Fd);
  RemoveTemporary(file);
  CloseQuietly(file.Old);
  CloseWalkedDirectory(file.Directory);
}

void ReleaseWholeFile(WholeFile& file) {
  if (file.Replacing) return;
  CloseQuietly(file.Old);
  CloseWalkedDirectory(file.Directory);
}
