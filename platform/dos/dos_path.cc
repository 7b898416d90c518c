// DOS paths on a Linux file system: the DOS rules for splitting a name, and
// the walk's results as DOS codes.
#include "platform/dos/dos_path.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/base/ascii.h"
#include "platform/base/diagnostic.h"
#include "platform/base/file_trust.h"
#include "platform/dos/dos_errors.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The components of a DOS path (drive and separators gone), each with the
// offset in the path where it starts.
std::vector<std::string_view> Components(std::string_view dosPath,
                                         std::vector<std::size_t>* offsets = nullptr) {
  std::vector<std::string_view> components;
  std::size_t start = 0;
  while (start <= dosPath.size()) {
    std::size_t end = start;
    while (end < dosPath.size() && !IsSeparator(dosPath[end])) ++end;
    if (end > start) {
      components.push_back(dosPath.substr(start, end - start));
      if (offsets) offsets->push_back(start);
    }
    start = end + 1;
  }
  return components;
}

std::string_view WithoutDrive(std::string_view dosPath) {
  std::size_t nul = dosPath.find('\0');
  if (nul != std::string_view::npos) dosPath = dosPath.substr(0, nul);
  if (dosPath.size() >= 2 && dosPath[1] == ':' && IsAsciiLetter(dosPath[0])) dosPath.remove_prefix(2);
  return dosPath;
}

int Resolve(std::string_view dosPath, bool forCreate, std::string& hostPath) {
  WalkedPath walked;
  int code = WalkDosPath(dosPath, forCreate ? WalkForCreate | WalkNoFollowFinal : WalkNoFollowFinal,
                         walked);
  if (code == DosOk) hostPath = ShownPath(walked);
  CloseWalk(walked);
  return code;
}

}  // namespace

int WalkDosPath(std::string_view dosPath, WalkFlags flags, WalkedPath& walked, int finalOpen) {
  bool forCreate = flags & WalkForCreate;
  walked = WalkedPath{};
  // A DOS name ends at its first NUL byte; nothing after it reaches the host.
  dosPath = WithoutDrive(dosPath);
  bool absolute = !dosPath.empty() && IsSeparator(dosPath[0]);

  std::vector<std::string_view> components = Components(dosPath);
  // "C:", "\" and the like name a directory, which is no file to open.
  if (components.empty()) return NoteErrno(DosAccessDenied, EISDIR);

  int code = DosOk;
  WalkFlags walk = WalkFlags(flags & WalkNoFollowFinal) | WalkIgnoreCase;
  if (absolute) walk = walk | WalkFromRoot;
  switch (WalkPath(components, walk, walked, finalOpen)) {
    case WalkResult::Found: break;
    case WalkResult::Missing:
      // A symbolic link that leads nowhere is a path not found, as DOS says
      // of a path whose directory is missing; a create makes what it names.
      if (!forCreate)
        code = NoteErrno(walked.ThroughLink ? DosPathNotFound : DosFileNotFound, ENOENT);
      break;
    case WalkResult::DirectoryMissing: code = NoteErrno(DosPathNotFound, walked.Error); break;
    case WalkResult::LinkRefused:
      code = NoteReason(DosAccessDenied, walked.Shown + " is a symbolic link owned by " +
                                             AccountName(walked.LinkOwner) +
                                             ", and only links of root's or greet's own "
                                             "account are followed");
      break;
    case WalkResult::Failed: code = DosErrorFromErrno(walked.Error, true); break;
  }
  if (code != DosOk) CloseWalk(walked);
  return code;
}

int ResolveDosPath(std::string_view dosPath, std::string& hostPath) {
  return Resolve(dosPath, false, hostPath);
}

int ResolveDosPathForCreate(std::string_view dosPath, std::string& hostPath) {
  return Resolve(dosPath, true, hostPath);
}

std::string ShownDosPath(std::string_view dosPath, std::string_view asWritten) {
  // What the saved state of a failure says is not disturbed by the look.
  DiagnosticState kept = Diagnostic;
  WalkedPath walked;
  // A final link is shown as itself: it is the name greet was given.
  int code = WalkDosPath(dosPath, WalkNoFollowFinal, walked);
  CloseWalk(walked);
  Diagnostic = kept;
  std::string shown;
  if (code == DosOk) {
    shown = ShownPath(walked);
  } else {
    asWritten = WithoutDrive(asWritten);
    std::vector<std::size_t> offsets;
    std::vector<std::string_view> written = Components(asWritten, &offsets);
    shown = walked.Shown;
    if (walked.PathSteps < written.size()) {
      if (!shown.empty() && shown.back() != '/') shown += '/';
      shown += asWritten.substr(offsets[walked.PathSteps]);
    }
  }
  // "." on the way (line 4 of GREET.CFG may name the run directory so)
  // adds nothing to the path a person reads.
  for (std::size_t at; (at = shown.find("/./")) != std::string::npos;) shown.erase(at, 2);
  if (shown.rfind("./", 0) == 0) shown.erase(0, 2);
  if (shown.empty() || shown[0] != '/') {
    // Named from the current directory: its own path tells where that was.
    char here[4096];
    if (getcwd(here, sizeof here)) {
      std::string full = here;
      if (full.back() != '/') full += '/';
      shown = full + shown;
    }
  }
  return shown;
}
