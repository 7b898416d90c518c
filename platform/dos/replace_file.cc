// Replacing a file whole. No fsync: the rename is the only ordering, enough
// for the old file never to be seen cut.
#include "platform/dos/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/base/error_codes.h"
#include "platform/base/signal_ends.h"
#include "platform/base/signal_notes.h"
#include "platform/base/temporary_file.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_path.h"

Replacement PendingReplacement;

namespace {

void Start(int fd, const std::string& temporary, const std::string& target, int& handle) {
  PendingReplacement.Active = true;
  PendingReplacement.TemporaryPath = temporary;
  PendingReplacement.TargetPath = target;
  ArmFileRemoval(temporary);
  handle = fd;
}

void Discard(int fd, const std::string& temporary) {
  close(fd);
  unlink(temporary.c_str());
}

// In place, as a create does: the open file truncated, a device as it is.
int InPlace(int fd, const struct stat& st, int& handle) {
  if (S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0) {
    int code = DosErrorFromErrno(errno);
    close(fd);
    return code;
  }
  handle = fd;
  return DosOk;
}

// A file that does not exist yet: written beside, renamed into its place.
int ReplaceMissing(const std::string& host, int& handle) {
  struct stat link;
  // A dangling link is followed by a create, and so it stays.
  if (lstat(host.c_str(), &link) == 0) return DosCreateHost(host, handle);
  std::string temporary;
  int fd = MakeTemporaryBeside(host, temporary);
  if (fd < 0) return DosCreateHost(host, handle);
  if (fchmod(fd, NewFileMode()) != 0) {
    Discard(fd, temporary);
    return DosCreateHost(host, handle);
  }
  Start(fd, temporary, host, handle);
  return DosOk;
}

}  // namespace

int DosCreateReplacing(std::string_view dosPath, int& handle) {
  CheckTermination();
  DosAbandonReplacing();
  std::string host;
  if (int code = ResolveDosPathForCreate(dosPath, host)) return code;
  int old = OpenHostNoWait(host, O_RDWR);
  if (old < 0) {
    if (errno == ENOENT) return ReplaceMissing(host, handle);
    return DosErrorFromErrno(errno, true);
  }
  struct stat st;
  if (int code = AdmitOpened(old, false, st)) return code;
  if (!S_ISREG(st.st_mode) || st.st_nlink > 1) return InPlace(old, st, handle);

  char resolved[PATH_MAX];
  if (!realpath(host.c_str(), resolved)) return InPlace(old, st, handle);
  std::string target = resolved;
  std::string temporary;
  int fd = MakeTemporaryBeside(target, temporary);
  if (fd < 0) return InPlace(old, st, handle);
  struct stat made;
  bool kept = fstat(fd, &made) == 0 &&
              ((made.st_uid == st.st_uid && made.st_gid == st.st_gid) ||
               fchown(fd, st.st_uid, st.st_gid) == 0) &&
              fchmod(fd, st.st_mode & 07777) == 0;
  if (!kept) {
    Discard(fd, temporary);
    return InPlace(old, st, handle);
  }
  close(old);
  Start(fd, temporary, target, handle);
  return DosOk;
}

int DosFinishReplacing() {
  if (!PendingReplacement.Active) return DosOk;
  int code = DosOk;
  if (rename(PendingReplacement.TemporaryPath.c_str(), PendingReplacement.TargetPath.c_str()) != 0) {
    code = DosErrorFromErrno(errno);
    unlink(PendingReplacement.TemporaryPath.c_str());
  }
  DisarmFileRemoval();
  PendingReplacement = Replacement{};
  return code;
}

void DosAbandonReplacing() {
  if (!PendingReplacement.Active) return;
  DisarmFileRemoval();
  unlink(PendingReplacement.TemporaryPath.c_str());
  PendingReplacement = Replacement{};
}
