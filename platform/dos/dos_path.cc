// DOS paths on a Linux file system: the DOS rules for splitting a name, and
// the walk's results as DOS codes.
#include "platform/dos/dos_path.h"

#include <cerrno>
#include <vector>

#include "platform/dos/dos_errors.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

int Resolve(std::string_view dosPath, bool forCreate, std::string& hostPath) {
  WalkedPath walked;
  int code = WalkDosPath(dosPath, forCreate, walked, false);
  if (code == DosOk) hostPath = ShownPath(walked);
  CloseWalk(walked);
  return code;
}

}  // namespace

int WalkDosPath(std::string_view dosPath, bool forCreate, WalkedPath& walked,
                bool followFinalLink) {
  walked = WalkedPath{};
  // A DOS name ends at its first NUL byte; nothing after it reaches the host.
  std::size_t nul = dosPath.find('\0');
  if (nul != std::string_view::npos) dosPath = dosPath.substr(0, nul);

  if (dosPath.size() >= 2 && dosPath[1] == ':' && IsAsciiLetter(dosPath[0])) {
    dosPath.remove_prefix(2);
  }
  bool absolute = !dosPath.empty() && IsSeparator(dosPath[0]);

  std::vector<std::string_view> components;
  std::size_t start = 0;
  while (start <= dosPath.size()) {
    std::size_t end = start;
    while (end < dosPath.size() && !IsSeparator(dosPath[end])) ++end;
    if (end > start) components.push_back(dosPath.substr(start, end - start));
    start = end + 1;
  }
  // "C:", "\" and the like name a directory, which is no file to open.
  if (components.empty()) return DosAccessDenied;

  int code = DosOk;
  switch (WalkPath(components, absolute, true, walked, followFinalLink)) {
    case WalkResult::Found: break;
    case WalkResult::Missing:
      // A symbolic link that leads nowhere is a path not found, as DOS says
      // of a path whose directory is missing; a create makes what it names.
      if (!forCreate) code = walked.ThroughLink ? DosPathNotFound : DosFileNotFound;
      break;
    case WalkResult::DirectoryMissing: code = DosPathNotFound; break;
    case WalkResult::LinkRefused: code = DosAccessDenied; break;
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
