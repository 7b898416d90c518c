// DOS paths on a Linux file system. The host path is built one component at a
// time, so that "." and ".." (passed on as they are) mean what the file system
// makes of them, symbolic links included.
#include "platform/dos/dos_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "platform/dos/dos_errors.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

std::string Join(const std::string& directory, std::string_view name) {
  if (directory.empty()) return std::string(name);
  std::string path = directory;
  if (path.back() != '/') path += '/';
  path += name;
  return path;
}

// Finds the entry of a directory that a DOS component names: the exact name
// if it exists, else the first case-insensitive match in byte order. Returns
// a DOS code: 0 when found, 2 when nothing matches, else the error of the
// look-up (the directory could not be searched or read).
int FindEntry(const std::string& directory, std::string_view component, std::string& found) {
  std::string exact = Join(directory, component);
  struct stat st;
  if (fstatat(AT_FDCWD, exact.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    found = std::string(component);
    return DosOk;
  }
  if (errno != ENOENT) return DosErrorFromErrno(errno, true);

  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) return DosErrorFromErrno(errno, true);
  bool any = false;
  std::string best;
  int readError = 0;
  for (;;) {
    // readdir ends a failed read as it ends the directory: only errno tells.
    errno = 0;
    dirent* entry = readdir(dir);
    if (!entry) {
      readError = errno;
      break;
    }
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (!SameIgnoringAsciiCase(name, component)) continue;
    // std::string compares bytes as unsigned values.
    if (!any || std::string(name) < best) best = std::string(name);
    any = true;
  }
  closedir(dir);
  if (readError != 0) return DosErrorFromErrno(readError, true);
  if (!any) return DosFileNotFound;
  found = best;
  return DosOk;
}

int Resolve(std::string_view dosPath, bool forCreate, std::string& hostPath) {
  // A DOS name ends at its first NUL byte; nothing after it reaches the host.
  std::size_t nul = dosPath.find('\0');
  if (nul != std::string_view::npos) dosPath = dosPath.substr(0, nul);

  if (dosPath.size() >= 2 && dosPath[1] == ':' && IsAsciiLetter(dosPath[0])) {
    dosPath.remove_prefix(2);
  }
  std::string path = !dosPath.empty() && IsSeparator(dosPath[0]) ? "/" : "";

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

  for (std::size_t i = 0; i < components.size(); ++i) {
    std::string_view component = components[i];
    bool last = i + 1 == components.size();
    std::string name;
    if (component == "." || component == "..") {
      name = std::string(component);
    } else {
      int code = FindEntry(path, component, name);
      if (code == DosFileNotFound) {
        if (!last) return DosPathNotFound;
        if (!forCreate) return DosFileNotFound;
        name = std::string(component);
      } else if (code != DosOk) {
        return code;
      }
    }
    path = Join(path, name);
    if (!last) {
      struct stat st;
      if (stat(path.c_str(), &st) != 0) return DosErrorFromErrno(errno, true);
      if (!S_ISDIR(st.st_mode)) return DosPathNotFound;
    }
  }
  hostPath = path;
  return DosOk;
}

}  // namespace

int ResolveDosPath(std::string_view dosPath, std::string& hostPath) {
  return Resolve(dosPath, false, hostPath);
}

int ResolveDosPathForCreate(std::string_view dosPath, std::string& hostPath) {
  return Resolve(dosPath, true, hostPath);
}
