// The exclusive create. The checks are made on the open descriptor, so that
// what is checked is what is written: a name swapped between a check and the
// open cannot send the writes elsewhere. Every name is taken in the walked
// directory's descriptor, never resolved from a path again.
#include "platform/dos/exclusive_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sched.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/base/error_codes.h"
#include "platform/base/file_trust.h"
#include "platform/base/open_at.h"
#include "platform/base/path_walk.h"
#include "platform/base/signal_ends.h"
#include "platform/base/signal_notes.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_path.h"

HeldLocks Locks;

namespace {

// Only the run's own account may open the file, from the moment it exists:
// a file made wider and narrowed after could be opened in between.
constexpr mode_t OwnerOnly = 0600;
// Names tried for a fresh file; a crossed swap-back's wait for the other
// run to back off first; the creates begun again when the name no longer
// leads to the file just locked.
constexpr int FreshAttempts = 16;
constexpr long long SwapBackWaitNanoseconds = 200'000'000;
constexpr int LockRechecks = 3;

Failure Refuse(int fd, Failure failure) {
  close(fd);
  return failure;
}

int OpenIn(int directory, const std::string& name, int flags) {
  return OpenAtNoWait(directory, name, flags, OwnerOnly);
}

bool LockNow(int fd) {
  while (flock(fd, LOCK_EX | LOCK_NB) != 0)
    if (errno != EINTR) return false;
  return true;
}

// Keeps the lock beyond the file's own descriptor: a duplicate shares the
// lock, which lasts while any descriptor of the open file is open. Where
// it was made (a walked path), or nowhere: a file with no name.
bool HoldLock(int fd, const FileIdentity& file, const WalkedPath* walked, bool fresh) {
  if (Locks.Count == int(sizeof Locks.Handles / sizeof Locks.Handles[0])) return false;
  int held = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (held < 0) return false;
  int directory = walked ? fcntl(walked->Directory, F_DUPFD_CLOEXEC, 3) : -1;
  if (walked && directory < 0) {
    close(held);
    return false;
  }
  int i = Locks.Count++;
  Locks.Files[i] = file;
  Locks.Handles[i] = held;
  Locks.Directories[i] = directory;
  if (walked) {
    Locks.Names[i] = walked->Name;
    Locks.Shown[i] = walked->Shown;
  }
  Locks.Fresh[i] = fresh;
  return true;
}

// Another account may have opened the file, and may keep it open and
// locked: a group or other permission bit lets it, and so does an owner who
// may widen the bits whenever it likes.
bool OthersMayHold(const struct stat& st) {
  return (st.st_mode & 077) != 0 || st.st_uid != RunAccount();
}

// The random letters of the fresh files' names, taken before the signals
// are held: the kernel's randomness may wait, early after boot.
bool TakeRandom(unsigned char (&random)[FreshAttempts * 6]) {
  std::size_t got = 0;
  while (got < sizeof random) {
    ssize_t n = getrandom(random + got, sizeof random - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += std::size_t(n);
  }
  return true;
}

// An empty file ".NAME.XXXXXX" beside the name, made exclusively. The
// letters are random: in a directory that others may write, names they
// could guess they could take first.
int MakeFreshBeside(int directory, const std::string& name,
                    const unsigned char (&random)[FreshAttempts * 6], std::string& fresh) {
  static constexpr char Letters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < FreshAttempts; ++attempt) {
    fresh = "." + name + ".";
    for (int i = 0; i < 6; ++i) fresh += Letters[random[attempt * 6 + i] % (sizeof Letters - 1)];
    int fd = OpenIn(directory, fresh, O_RDWR | O_CREAT | O_EXCL);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Whether the name in the directory leads to the file `file` (not through
// a link).
bool Names(int directory, const std::string& name, const FileIdentity& file) {
  struct stat there;
  return fstatat(directory, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
         SameFile(IdentifyStatus(there), file);
}

// This run's fresh file removed from under whichever hidden name ".NAME."
// it lies now: an exchange of another losing run that crossed this one's
// may have moved it there. Never the name itself; nothing else.
void RemoveOwnFresh(int directory, const std::string& name, const FileIdentity& made) {
  int readable = OpenAt(directory, ".", O_RDONLY | O_DIRECTORY);
  if (readable < 0) return;
  DIR* entries = fdopendir(readable);
  if (!entries) {
    close(readable);
    return;
  }
  std::string prefix = "." + name + ".";
  while (dirent* entry = readdir(entries)) {
    if (std::string_view(entry->d_name).rfind(prefix, 0) != 0) continue;
    if (Names(directory, entry->d_name, made)) {
      unlinkat(directory, entry->d_name, 0);
      break;
    }
  }
  closedir(entries);
}

// A run that lost the exchange puts back what the name held, now under
// its hidden name, and removes its own fresh file. Only while the name
// leads to that fresh file: when another losing run's exchange crossed
// this one, the name holds that run's file, which it puts back first (the
// latest exchange backs off first). A swap-back never removes a file it
// did not make: its own fresh file is removed wherever the crossing left
// it, found by what it is, not by its name.
void SwapBack(int directory, const std::string& name, const std::string& hidden,
              const FileIdentity& made) {
  timespec start{}, now{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    if (Names(directory, name, made)) {
      if (renameat2(directory, hidden.c_str(), directory, name.c_str(), RENAME_EXCHANGE) != 0) return;
      if (Names(directory, hidden, made))
        unlinkat(directory, hidden.c_str(), 0);
      else
        RemoveOwnFresh(directory, name, made);
      return;
    }
    clock_gettime(CLOCK_MONOTONIC, &now);
    long long waited = (now.tv_sec - start.tv_sec) * 1000000000LL + (now.tv_nsec - start.tv_nsec);
    if (waited > SwapBackWaitNanoseconds) break;
    sched_yield();
  }
  // The other run put back what it found, and this run's file with it
  // went under another hidden name, or away.
  RemoveOwnFresh(directory, name, made);
}

// Puts a fresh file in the place of the one opened as fd (status `old`):
// made beside it and locked before the name leads to it, then exchanged
// with it in one step, so that the name never goes missing and the swap
// shows what the name held at that moment. When that was no longer `old`,
// another run has just put its own fresh file there: it is put back and
// this run refused (5). Then the old file is removed; whatever holds it open
// holds a file that is no longer the list. Unlinking the old file and making
// the name anew would leave a moment without it, in which another run could
// make its own, and would remove whatever had taken the name meanwhile.
Failure ReplaceWithFresh(int directory, const std::string& name, const struct stat& old, int& fd,
                         FileIdentity& self) {
  unsigned char random[FreshAttempts * 6];
  if (!TakeRandom(random)) return FailureFromErrno(errno ? errno : EAGAIN, true);
  // From the create until no hidden name is left, the ending signals wait:
  // a fatal one finds the fresh file armed for removal, and none leaves the
  // old list under its hidden name. No call in between waits.
  HeldSignals held = HoldEndingSignals();
  std::string fresh;
  int made = MakeFreshBeside(directory, name, random, fresh);
  if (made < 0) {
    int error = errno;
    ReleaseEndingSignals(held);
    return FailureFromErrno(error, true);
  }
  ArmFileRemoval(directory, fresh, true);
  auto abandon = [&](Failure failure) {
    unlinkat(directory, fresh.c_str(), 0);
    DisarmFileRemoval();
    ReleaseEndingSignals(held);
    return Refuse(made, failure);
  };
  struct stat mine;
  if (fstat(made, &mine) != 0) return abandon(FailureFromErrno(errno));
  if (!LockNow(made)) return abandon(SystemFailure(DosAccessDenied, errno));
  if (renameat2(directory, fresh.c_str(), directory, name.c_str(), RENAME_EXCHANGE) == 0) {
    // The hidden name now holds what the name held: not this run's to remove
    // at a fatal signal, and not to be left either.
    DisarmFileRemoval();
    if (!Names(directory, fresh, IdentifyStatus(old))) {
      // Another run put its own fresh file there first: it is put back.
      SwapBack(directory, name, fresh, IdentifyStatus(mine));
      ReleaseEndingSignals(held);
      return Refuse(made, KindFailure(DosSharingViolation, FailureKind::AnotherRun));
    }
  } else if (errno == EINVAL || errno == ENOSYS) {
    // A file system that cannot exchange two names: the fresh file is
    // renamed over the name, which cannot tell what it replaced.
    if (renameat(directory, fresh.c_str(), directory, name.c_str()) != 0)
      return abandon(FailureFromErrno(errno, true));
    DisarmFileRemoval();
  } else {
    return abandon(FailureFromErrno(errno, true));
  }
  // A failure here leaves the old bytes under a hidden name, harming nothing.
  unlinkat(directory, fresh.c_str(), 0);
  ReleaseEndingSignals(held);
  close(fd);
  fd = made;
  self = IdentifyStatus(mine);
  return {};
}

// The lock is held by another run: what the sysop is told is that one
// greet waits for the other, not a file greet may not write, and a
// scheduler can try again later.
Failure AnotherRun(const WalkedPath& walked, FailureKind kind = FailureKind::AnotherRun) {
  return KindFailure(DosSharingViolation, kind, walked.Shown);
}

// Run as root, the file's directory must be one that no other account can
// write: the refusal names it, with its owner and mode.
Failure DirectoryRefusal(const WalkedPath& walked) {
  if (!DirectoriesChecked()) return {};
  struct stat directory;
  if (!WalkedDirectoryStatus(walked.Directory, directory)) return FailureFromErrno(errno, true);
  if (DirectoryTrusted(directory)) return {};
  Failure refused = KindFailure(DosAccessDenied, FailureKind::UntrustedDirectory, walked.Shown);
  refused.Reason = UntrustedDirectoryWords(directory);
  refused.Ownership = OwnershipOf(directory);
  return refused;
}

constexpr const char* ThroughLinkWords =
    "is a symbolic link, and greet never writes its list through one";

// What the file at the name must never be, by its status: a file with
// another name, anywhere on its file system, which would be written and
// cut with it, or one of the run's other files.
Failure ListFileRefusal(const struct stat& st, const FileIdentity* others, int otherCount) {
  if (st.st_nlink > 1)
    return Refusal(DosAccessDenied, "has another name (a hard link), which would be rewritten too");
  FileIdentity self = IdentifyStatus(st);
  for (int i = 0; i < otherCount; ++i)
    if (SameFile(self, others[i]))
      return Refusal(DosAccessDenied, "is one of the run's other files, which it would destroy");
  return {};
}

// Whether the directory takes a new file from this run.
Failure NewFileRefusal(int directory) {
  if (faccessat(directory, ".", W_OK | X_OK, AT_EACCESS) != 0) return FailureFromErrno(errno, true);
  return {};
}

// One create: the file opened (or made) and checked, then locked, in
// `fd`; `fresh` when a fresh file took an old one's place. `relocked` is
// set when the lock was taken but the name no longer leads to the file
// locked (another run exchanged it meanwhile), and the create must begin
// again: a fresh file is removed then from wherever it lies.
Failure CreateOnce(WalkedPath& walked, const FileIdentity* others, int otherCount, int& fd,
                   FileIdentity& self, bool& fresh, bool& relocked) {
  relocked = false;
  fresh = false;
  struct stat st;
  fd = walked.Opened;
  walked.Opened = -1;
  if (fd >= 0) {
    // The walk opened the file there already, and looked at it.
    st = walked.Status;
    if (Failure refused = AdmitStatus(fd, true, st)) return refused;
  } else {
    fd = OpenIn(walked.Directory, walked.Name, O_RDWR | O_CREAT);
    if (fd < 0) {
      // A symbolic link in the file's place is refused as access denied,
      // not reported as the link loop that the system calls it.
      if (errno == ELOOP) return Refusal(DosAccessDenied, ThroughLinkWords);
      return FailureFromErrno(errno, true);
    }
    if (Failure refused = AdmitOpened(fd, true, st)) return refused;
  }
  if (Failure refused = ListFileRefusal(st, others, otherCount)) return Refuse(fd, refused);
  self = IdentifyStatus(st);
  // The mode the file has, as the open saw it: a fresh file's is the
  // umask's work.
  bool ownerOnly = (st.st_mode & 07777) == OwnerOnly;
  if (OthersMayHold(st)) {
    if (Failure failure = ReplaceWithFresh(walked.Directory, walked.Name, st, fd, self)) {
      if (failure.Kind == FailureKind::AnotherRun) failure = AnotherRun(walked);
      return Refuse(fd, failure);
    }
    ownerOnly = false;
    fresh = true;
  } else if (!LockNow(fd)) {
    if (errno == EWOULDBLOCK) return Refuse(fd, AnotherRun(walked));
    return Refuse(fd, SystemFailure(DosAccessDenied, errno));
  }
  // A lock on a file that the name no longer leads to keeps nobody out.
  struct stat there;
  if (fstatat(walked.Directory, walked.Name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
      !SameFile(IdentifyStatus(there), self)) {
    relocked = true;
    if (fresh) RemoveOwnFresh(walked.Directory, walked.Name, self);
    return Refuse(fd, AnotherRun(walked, FailureKind::AnotherReplacing));
  }
  // Set at every run, whatever the umask made of the mode; a file of this
  // account's alone changes its mode only by this account's or root's hand.
  if (!ownerOnly && fchmod(fd, OwnerOnly) != 0) return Refuse(fd, FailureFromErrno(errno));
  return {};
}

Failure CreateIn(WalkedPath& walked, const FileIdentity* others, int otherCount, int& handle,
                 OpenedFile* opened) {
  if (Failure refused = DirectoryRefusal(walked)) return refused;
  int fd = -1;
  FileIdentity self;
  bool fresh = false;
  for (int begun = 0;; ++begun) {
    bool relocked = false;
    Failure failure = CreateOnce(walked, others, otherCount, fd, self, fresh, relocked);
    if (!failure) break;
    if (!relocked || begun == LockRechecks) return failure;
  }
  if (!HoldLock(fd, self, &walked, fresh)) return Refuse(fd, SystemFailure(DosNoHandles, EMFILE));
  // A regular file (as it must be here) never waits: O_NONBLOCK may stay.
  if (opened) *opened = {self, true, {}};
  handle = fd;
  return {};
}

// What CreateIn would do with the walked file, judged without opening it
// for writing.
Failure PlanIn(const WalkedPath& walked, const FileIdentity* others, int otherCount, bool& fresh) {
  if (Failure refused = DirectoryRefusal(walked)) return refused;
  const struct stat& st = walked.Status;
  // Made new: the directory must take it.
  if (st.st_mode == 0) return NewFileRefusal(walked.Directory);
  if (S_ISLNK(st.st_mode)) return Refusal(DosAccessDenied, ThroughLinkWords);
  if (Failure refused = StatusRefusal(true, st)) return refused;
  if (Failure refused = ListFileRefusal(st, others, otherCount)) return refused;
  fresh = OthersMayHold(st);
  if (faccessat(walked.Directory, walked.Name.c_str(), R_OK | W_OK,
                AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
    return FailureFromErrno(errno, true);
  if (fresh)
    if (Failure refused = NewFileRefusal(walked.Directory)) return refused;
  // Another run holding it now: told, not waited for.
  int fd = OpenIn(walked.Directory, walked.Name, O_RDONLY);
  if (fd < 0) return {};
  bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held ? AnotherRun(walked) : Failure{};
}

}  // namespace

Failure DosCreateExclusive(std::string_view dosPath, const FileIdentity* others, int otherCount,
                           int& handle, OpenedFile* opened) {
  CheckTermination();
  WalkedPath walked;
  // A final symbolic link is not followed: opening it is then refused. An
  // existing file is opened by the walk's last step (it is not made there).
  if (Failure failure =
          WalkDosPath(dosPath, WalkForCreate | WalkNoFollowFinal, walked, O_RDWR | NoWaitFlags))
    return failure;
  Failure failure = CreateIn(walked, others, otherCount, handle, opened);
  CloseWalk(walked);
  return failure;
}

Failure DosPlanExclusive(std::string_view dosPath, const FileIdentity* others, int otherCount,
                         bool& fresh) {
  CheckTermination();
  fresh = false;
  WalkedPath walked;
  if (Failure failure = WalkDosPath(dosPath, WalkForCreate | WalkNoFollowFinal, walked))
    return failure;
  Failure failure = PlanIn(walked, others, otherCount, fresh);
  CloseWalk(walked);
  return failure;
}

Failure DosCreateAnonymous(int& handle, OpenedFile* opened) {
  CheckTermination();
  const char* tmp = std::getenv("TMPDIR");
  std::string directory = tmp && tmp[0] == '/' ? tmp : "/tmp";
  int at = open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (at < 0) return FailureFromErrno(errno, true);
  // Never a name: a file that no other process can reach, and that goes
  // with its last descriptor.
  int fd = OpenAt(at, ".", O_TMPFILE | O_RDWR | O_EXCL, OwnerOnly);
  close(at);
  if (fd < 0) return FailureFromErrno(errno, true);
  struct stat st;
  if (fstat(fd, &st) != 0) return Refuse(fd, FailureFromErrno(errno));
  FileIdentity self = IdentifyStatus(st);
  if (!HoldLock(fd, self, nullptr, false)) return Refuse(fd, SystemFailure(DosNoHandles, EMFILE));
  if (opened) *opened = {self, true, {}};
  handle = fd;
  return {};
}

Failure DosReopenExclusive(const FileIdentity& file, int& handle, OpenedFile* opened) {
  CheckTermination();
  for (int i = 0; i < Locks.Count; ++i) {
    // An open file stays the file it was opened on: its identity is known.
    if (!SameFile(Locks.Files[i], file)) continue;
    int fd = fcntl(Locks.Handles[i], F_DUPFD_CLOEXEC, 3);
    if (fd < 0) return FailureFromErrno(errno);
    // The duplicate shares the position that the writes left at the end.
    if (lseek(fd, 0, SEEK_SET) != 0) return Refuse(fd, FailureFromErrno(errno));
    if (opened) *opened = {file, true, {}};
    handle = fd;
    return {};
  }
  return CodeFailure(DosInvalidHandle);
}

Failure DosCheckExclusive(const FileIdentity& file) {
  for (int i = 0; i < Locks.Count; ++i) {
    if (!SameFile(Locks.Files[i], file)) continue;
    if (Locks.Directories[i] < 0) return {};  // a file with no name
    // Only a regular file under the name can be another run's list, locked:
    // a link or nothing there keeps no other run in (none makes its list so),
    // and the run goes on with its own, read back through its open file.
    struct stat there;
    if (fstatat(Locks.Directories[i], Locks.Names[i].c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(there.st_mode) || SameFile(IdentifyStatus(there), file))
      return {};
    if (Locks.Fresh[i]) RemoveOwnFresh(Locks.Directories[i], Locks.Names[i], file);
    return KindFailure(DosSharingViolation, FailureKind::AnotherReplacing, Locks.Shown[i]);
  }
  return CodeFailure(DosInvalidHandle);
}

void ReleaseHeldLocks() {
  for (int i = 0; i < Locks.Count; ++i) {
    close(Locks.Handles[i]);
    if (Locks.Directories[i] >= 0) close(Locks.Directories[i]);
  }
  Locks = HeldLocks{};
}
