// The walk. Each name is opened with O_PATH | O_NOFOLLOW, so that a link is
// seen as a link (its owner read from the link itself, its text read through
// the same descriptor) and a directory is entered by the descriptor that was
// checked.
#include "platform/base/path_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/base/ascii.h"
#include "platform/base/file_trust.h"
#include "platform/base/open_at.h"

namespace {

constexpr int MaxLinks = 40;

// The run directory (FixRunDirectory), or -1, and its status once taken.
int RunDirectory = -1;
bool RunDirectoryKnown = false;
struct stat RunDirectoryStatus {};

struct Step {
  std::string Name;
  bool FromPath;  // from the given path (may match ignoring case), not a link's text
};

int OpenPath(int directory, const char* name, int flags = O_PATH) {
  return OpenAt(directory, name, flags);
}

// The first entry of the directory that matches the name ignoring case, in
// byte order. 0 with `found` set, ENOENT when nothing matches, else the
// errno of the search.
int FindIgnoringCase(int directory, std::string_view name, std::string& found) {
  bool anyLetter = false;
  for (char c : name) anyLetter = anyLetter || IsAsciiLetter(c);
  if (!anyLetter) return ENOENT;  // only the exact name could match
  int readable = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (readable < 0) return errno;
  DIR* dir = fdopendir(readable);
  if (!dir) {
    int error = errno;
    close(readable);
    return error;
  }
  bool any = false;
  int error = 0;
  for (;;) {
    // readdir ends a failed read as it ends the directory: only errno tells.
    errno = 0;
    dirent* entry = readdir(dir);
    if (!entry) {
      error = errno;
      break;
    }
    std::string_view candidate = entry->d_name;
    if (candidate == "." || candidate == ".." || !SameIgnoringAsciiCase(candidate, name)) continue;
    // std::string compares bytes as unsigned values.
    if (!any || candidate < std::string_view(found)) found = std::string(candidate);
    any = true;
  }
  closedir(dir);
  if (error != 0) return error;
  return any ? 0 : ENOENT;
}

void Append(std::string& shown, std::string_view name) {
  if (!shown.empty() && shown.back() != '/') shown += '/';
  shown += name;
}

void SplitInto(std::string_view text, std::vector<Step>& pending, bool fromPath) {
  // Pushed last first: the walk takes them from the back.
  std::size_t end = text.size();
  while (end > 0) {
    std::size_t start = text.rfind('/', end - 1);
    start = start == std::string_view::npos ? 0 : start + 1;
    if (end > start) pending.push_back({std::string(text.substr(start, end - start)), fromPath});
    if (start == 0) break;
    end = start - 1;
  }
}

WalkResult Fail(WalkedPath& walked, int& directory, WalkResult result, int error = 0) {
  CloseWalkedDirectory(directory);
  walked.Directory = -1;
  walked.Error = error;
  return result;
}

int OpenRoot(bool absolute) {
  if (!absolute && RunDirectory >= 0) return RunDirectory;
  return open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

WalkResult WalkPath(const std::vector<std::string_view>& components, bool absolute,
                    bool ignoreCase, WalkedPath& walked, bool followFinalLink,
                    int finalOpenFlags) {
  walked = WalkedPath{};
  std::vector<Step> pending;
  for (std::size_t i = components.size(); i-- > 0;)
    if (!components[i].empty()) pending.push_back({std::string(components[i]), true});
  int directory = OpenRoot(absolute);
  if (directory < 0) return Fail(walked, directory, WalkResult::Failed, errno);
  walked.Shown = absolute ? "/" : "";
  if (pending.empty()) return Fail(walked, directory, WalkResult::Failed, EISDIR);
  int links = 0;

  while (!pending.empty()) {
    Step step = std::move(pending.back());
    pending.pop_back();
    bool last = pending.empty();
    if (!last && step.Name == ".") {
      // The directory itself, which the walk holds already.
      if (step.FromPath) ++walked.PathSteps;
      Append(walked.Shown, step.Name);
      continue;
    }
    struct stat st;
    if (last && finalOpenFlags != -1) {
      // Opened as the caller will use it; anything but success (a link, a
      // name to match ignoring case, a refusal) takes the step's usual way.
      int opened = OpenPath(directory, step.Name.c_str(), finalOpenFlags);
      if (opened >= 0 && fstat(opened, &st) == 0) {
        if (step.FromPath) ++walked.PathSteps;
        walked.Directory = directory;
        walked.Name = step.Name;
        walked.Status = st;
        walked.Opened = opened;
        return WalkResult::Found;
      }
      if (opened >= 0) close(opened);
    }
    int fd = OpenPath(directory, step.Name.c_str());
    if (fd < 0 && errno == ENOENT && ignoreCase && step.FromPath && step.Name != "." &&
        step.Name != "..") {
      std::string found;
      int error = FindIgnoringCase(directory, step.Name, found);
      if (error == 0) {
        step.Name = found;
        walked.FinalIgnoringCase = last;
        fd = OpenPath(directory, step.Name.c_str());
      } else if (error != ENOENT) {
        return Fail(walked, directory, WalkResult::Failed, error);
      } else {
        errno = ENOENT;
      }
    }
    if (fd < 0) {
      int error = errno;
      if (error == ENOENT && last) {
        walked.Directory = directory;
        walked.Name = step.Name;
        return WalkResult::Missing;
      }
      if (error == ENOENT || error == ENOTDIR)
        return Fail(walked, directory, WalkResult::DirectoryMissing, error);
      return Fail(walked, directory, WalkResult::Failed, error);
    }
    if (fstat(fd, &st) != 0) {
      int error = errno;
      close(fd);
      return Fail(walked, directory, WalkResult::Failed, error);
    }
    if (S_ISLNK(st.st_mode) && !(last && !followFinalLink)) {
      if (!LinkTrusted(st)) {
        close(fd);
        walked.LinkOwner = st.st_uid;
        walked.Shown = ShownPath(WalkedPath{-1, step.Name, walked.Shown});
        return Fail(walked, directory, WalkResult::LinkRefused, ELOOP);
      }
      if (++links > MaxLinks) {
        close(fd);
        return Fail(walked, directory, WalkResult::Failed, ELOOP);
      }
      // The link read through the descriptor that was checked, not by its name again.
      std::string text(std::size_t(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
      ssize_t length;
      for (;;) {
        length = readlinkat(fd, "", text.data(), text.size());
        if (length < 0 || std::size_t(length) < text.size()) break;
        text.resize(text.size() * 2);
      }
      int error = errno;
      close(fd);
      if (length < 0) return Fail(walked, directory, WalkResult::Failed, error);
      text.resize(std::size_t(length));
      walked.ThroughLink = true;
      if (step.FromPath) ++walked.PathSteps;
      if (!text.empty() && text[0] == '/') {
        CloseWalkedDirectory(directory);
        directory = OpenRoot(true);
        if (directory < 0) return Fail(walked, directory, WalkResult::Failed, errno);
        walked.Shown = "/";
      }
      std::size_t before = pending.size();
      SplitInto(text, pending, false);
      // A link to "/" (or to "." alone) names the directory itself: no final name is left.
      if (pending.size() == before) pending.push_back({".", false});
      continue;
    }
    if (last) {
      if (step.FromPath) ++walked.PathSteps;
      close(fd);
      walked.Directory = directory;
      walked.Name = step.Name;
      walked.Status = st;
      return WalkResult::Found;
    }
    if (!S_ISDIR(st.st_mode)) {
      close(fd);
      return Fail(walked, directory, WalkResult::DirectoryMissing, ENOTDIR);
    }
    if (step.FromPath) ++walked.PathSteps;
    CloseWalkedDirectory(directory);
    directory = fd;
    Append(walked.Shown, step.Name);
  }
  return Fail(walked, directory, WalkResult::Failed, EINVAL);  // not reached: the last step returns
}

WalkResult WalkHostPath(std::string_view hostPath, WalkedPath& walked) {
  std::vector<std::string_view> components;
  std::size_t start = 0;
  while (start <= hostPath.size()) {
    std::size_t end = hostPath.find('/', start);
    if (end == std::string_view::npos) end = hostPath.size();
    if (end > start) components.push_back(hostPath.substr(start, end - start));
    start = end + 1;
  }
  return WalkPath(components, !hostPath.empty() && hostPath[0] == '/', false, walked);
}

std::string ShownPath(const WalkedPath& walked) {
  std::string path = walked.Shown;
  Append(path, walked.Name);
  return path;
}

void CloseWalk(WalkedPath& walked) {
  CloseWalkedDirectory(walked.Directory);
  if (walked.Opened >= 0) close(walked.Opened);
  walked.Opened = -1;
}

void CloseWalkedDirectory(int& directory) {
  if (directory >= 0 && directory != RunDirectory) close(directory);
  directory = -1;
}

bool WalkedDirectoryStatus(int directory, struct stat& st) {
  if (directory >= 0 && directory == RunDirectory && RunDirectoryKnown) {
    st = RunDirectoryStatus;
    return true;
  }
  if (fstat(directory, &st) != 0) return false;
  if (directory >= 0 && directory == RunDirectory) {
    RunDirectoryStatus = st;
    RunDirectoryKnown = true;
  }
  return true;
}

void FixRunDirectory() {
  if (RunDirectory >= 0) return;
  RunDirectoryKnown = false;
  RunDirectory = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
}

int RunDirectoryDescriptor() { return RunDirectory; }

void ReleaseRunDirectory() {
  if (RunDirectory >= 0) close(RunDirectory);
  RunDirectory = -1;
  RunDirectoryKnown = false;
}
