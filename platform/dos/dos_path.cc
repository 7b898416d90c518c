// DOS paths on a Linux file system: the DOS rules for splitting a name, and
// the walk's results as DOS codes.
#include "platform/dos/dos_path.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/base/ascii.h"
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

Failure Resolve(std::string_view dosPath, bool forCreate, std::string& hostPath) {
  WalkedPath walked;
  Failure failure = WalkDosPath(
      dosPath, forCreate ? WalkForCreate | WalkNoFollowFinal : WalkNoFollowFinal, walked);
  if (!failure) hostPath = ShownPath(walked);
  CloseWalk(walked);
  return failure;
}

// A walk that stopped on the way, as a failure that names where: the
// directory that is missing (or is none), or the symbolic link whose text
// leads nowhere.
Failure StoppedOnTheWay(const WalkedPath& walked, int error) {
  Failure failure = SystemFailure(DosPathNotFound, error);
  if (walked.StoppedInLink) {
    failure.Subject = walked.Link;
    failure.Reason = "a symbolic link to '" + walked.LinkText +
                     (error == ENOTDIR ? "', which is not a directory" : "', which does not exist");
  } else {
    failure.Subject = JoinPath(walked.Shown, walked.StoppedAt);
    failure.Part = int(walked.PathSteps);
    failure.Reason = error == ENOTDIR ? "not a directory" : "no such directory";
  }
  return failure;
}

}  // namespace

Failure WalkDosPath(std::string_view dosPath, WalkFlags flags, WalkedPath& walked, int finalOpen) {
  bool forCreate = flags & WalkForCreate;
  walked = WalkedPath{};
  // A DOS name ends at its first NUL byte; nothing after it reaches the host.
  dosPath = WithoutDrive(dosPath);
  bool absolute = !dosPath.empty() && IsSeparator(dosPath[0]);

  std::vector<std::string_view> components = Components(dosPath);
  // "C:", "\" and the like name a directory, which is no file to open.
  if (components.empty()) return SystemFailure(DosAccessDenied, EISDIR);

  Failure failure;
  WalkFlags walk = WalkFlags(flags & WalkNoFollowFinal) | WalkIgnoreCase;
  if (absolute) walk = walk | WalkFromRoot;
  switch (WalkPath(components, walk, walked, finalOpen)) {
    case WalkResult::Found: break;
    case WalkResult::Missing:
      // A symbolic link that leads nowhere is a path not found, as DOS says
      // of a path whose directory is missing; a create makes what it names.
      if (forCreate) break;
      if (walked.StoppedInLink)
        failure = StoppedOnTheWay(walked, ENOENT);
      else
        failure = SystemFailure(walked.ThroughLink ? DosPathNotFound : DosFileNotFound, ENOENT);
      break;
    case WalkResult::DirectoryMissing: failure = StoppedOnTheWay(walked, walked.Error); break;
    case WalkResult::LinkRefused:
      failure =
          Refusal(DosAccessDenied, "a symbolic link owned by " + AccountName(walked.LinkOwner) +
                                       ", and only links of root's or greet's own "
                                       "account are followed");
      failure.Subject = walked.Shown;
      break;
    case WalkResult::Failed: failure = FailureFromErrno(walked.Error, true); break;
  }
  if (failure) CloseWalk(walked);
  return failure;
}

Failure ResolveDosPath(std::string_view dosPath, std::string& hostPath) {
  return Resolve(dosPath, false, hostPath);
}

Failure ResolveDosPathForCreate(std::string_view dosPath, std::string& hostPath) {
  return Resolve(dosPath, true, hostPath);
}

std::string DosPathPart(std::string_view dosPath, int part) {
  std::vector<std::string_view> parts = Components(WithoutDrive(dosPath));
  return part >= 0 && std::size_t(part) < parts.size() ? std::string(parts[std::size_t(part)]) : "";
}

std::string ShownDosPath(std::string_view dosPath, std::string_view asWritten) {
  WalkedPath walked;
  // A final link is shown as itself: it is the name greet was given.
  Failure failure = WalkDosPath(dosPath, WalkNoFollowFinal, walked);
  CloseWalk(walked);
  std::string shown;
  if (!failure) {
    shown = ShownPath(walked);
  } else {
    asWritten = WithoutDrive(asWritten);
    std::vector<std::size_t> offsets;
    std::vector<std::string_view> written = Components(asWritten, &offsets);
    shown = walked.Shown;
    if (walked.PathSteps < written.size()) {
      // The rest as written, in the host's separators.
      std::string rest(asWritten.substr(offsets[walked.PathSteps]));
      for (char& c : rest)
        if (c == '\\') c = '/';
      shown = JoinPath(shown, rest);
    }
  }
  return MessagePath(shown);
}
