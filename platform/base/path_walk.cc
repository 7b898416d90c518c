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

int OpenRoot(bool fromRoot) {
  if (!fromRoot && RunDirectory >= 0) return RunDirectory;
  return open(fromRoot ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// A walk under way: the names still to take (the next at the back), the
// directory it stands in, and what it has found so far.
struct Walk {
  WalkedPath& Walked;
  WalkFlags Flags;
  int FinalOpen;
  std::vector<Step> Pending;
  int Directory = -1;
  int Links = 0;
};

// The final name opened as the caller will use it, when that is all the
// look it needs; false for anything but success (a link, a name to match
// ignoring case, a refusal), which then takes the step's usual way.
bool OpenFinal(Walk& w, const Step& step, WalkResult& result) {
  int opened = OpenPath(w.Directory, step.Name.c_str(), w.FinalOpen);
  struct stat st;
  if (opened >= 0 && fstat(opened, &st) == 0) {
    if (step.FromPath) ++w.Walked.PathSteps;
    w.Walked.Directory = w.Directory;
    w.Walked.Name = step.Name;
    w.Walked.Status = st;
    w.Walked.Opened = opened;
    result = WalkResult::Found;
    return true;
  }
  if (opened >= 0) close(opened);
  return false;
}

// The step's name opened (O_PATH) and looked at, matched ignoring case when
// the walk may; false with the walk's end in `result` when it is not there.
bool OpenStep(Walk& w, Step& step, bool last, int& fd, struct stat& st, WalkResult& result) {
  fd = OpenPath(w.Directory, step.Name.c_str());
  if (fd < 0 && errno == ENOENT && (w.Flags & WalkIgnoreCase) && step.FromPath &&
      step.Name != "." && step.Name != "..") {
    std::string found;
    int error = FindIgnoringCase(w.Directory, step.Name, found);
    if (error != 0 && error != ENOENT) {
      result = Fail(w.Walked, w.Directory, WalkResult::Failed, error);
      return false;
    }
    if (error == 0) {
      step.Name = found;
      w.Walked.FinalIgnoringCase = last;
      fd = OpenPath(w.Directory, step.Name.c_str());
    } else {
      errno = ENOENT;
    }
  }
  if (fd < 0) {
    int error = errno;
    w.Walked.StoppedAt = step.Name;
    w.Walked.StoppedInLink = !step.FromPath;
    if (error == ENOENT && last) {
      w.Walked.Directory = w.Directory;
      w.Walked.Name = step.Name;
      result = WalkResult::Missing;
    } else {
      bool missing = error == ENOENT || error == ENOTDIR;
      result = Fail(w.Walked, w.Directory, missing ? WalkResult::DirectoryMissing : WalkResult::Failed,
                    error);
    }
    return false;
  }
  if (fstat(fd, &st) != 0) {
    int error = errno;
    close(fd);
    result = Fail(w.Walked, w.Directory, WalkResult::Failed, error);
    return false;
  }
  return true;
}

// A trusted link's text (read through the descriptor that was checked, not
// by its name again) put in the place of the link, to be walked from the
// link's directory or the root; false with the walk's end in `result`.
bool FollowLink(Walk& w, const Step& step, int fd, const struct stat& st, WalkResult& result) {
  if (!LinkTrusted(st)) {
    close(fd);
    w.Walked.LinkOwner = st.st_uid;
    w.Walked.Shown = JoinPath(w.Walked.Shown, step.Name);
    result = Fail(w.Walked, w.Directory, WalkResult::LinkRefused, ELOOP);
    return false;
  }
  if (++w.Links > MaxLinks) {
    close(fd);
    result = Fail(w.Walked, w.Directory, WalkResult::Failed, ELOOP);
    return false;
  }
  std::string text(std::size_t(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
  ssize_t length;
  for (;;) {
    length = readlinkat(fd, "", text.data(), text.size());
    if (length < 0 || std::size_t(length) < text.size()) break;
    text.resize(text.size() * 2);
  }
  int error = errno;
  close(fd);
  if (length < 0) {
    result = Fail(w.Walked, w.Directory, WalkResult::Failed, error);
    return false;
  }
  text.resize(std::size_t(length));
  w.Walked.ThroughLink = true;
  w.Walked.Link = JoinPath(w.Walked.Shown, step.Name);
  w.Walked.LinkText = text;
  if (step.FromPath) ++w.Walked.PathSteps;
  if (!text.empty() && text[0] == '/') {
    CloseWalkedDirectory(w.Directory);
    w.Directory = OpenRoot(true);
    if (w.Directory < 0) {
      result = Fail(w.Walked, w.Directory, WalkResult::Failed, errno);
      return false;
    }
    w.Walked.Shown = "/";
  }
  std::size_t before = w.Pending.size();
  SplitInto(text, w.Pending, false);
  // A link to "/" (or to "." alone) names the directory itself: no final name is left.
  if (w.Pending.size() == before) w.Pending.push_back({".", false});
  return true;
}

// One name of the walk: false when the walk ends there, with `result`.
bool TakeStep(Walk& w, WalkResult& result) {
  Step step = std::move(w.Pending.back());
  w.Pending.pop_back();
  bool last = w.Pending.empty();
  if (!last && step.Name == ".") {
    // The directory itself, which the walk holds already.
    if (step.FromPath) ++w.Walked.PathSteps;
    Append(w.Walked.Shown, step.Name);
    return true;
  }
  if (last && w.FinalOpen != -1 && OpenFinal(w, step, result)) return false;
  int fd;
  struct stat st;
  if (!OpenStep(w, step, last, fd, st, result)) return false;
  if (S_ISLNK(st.st_mode) && !(last && (w.Flags & WalkNoFollowFinal)))
    return FollowLink(w, step, fd, st, result);
  if (last) {
    if (step.FromPath) ++w.Walked.PathSteps;
    close(fd);
    w.Walked.Directory = w.Directory;
    w.Walked.Name = step.Name;
    w.Walked.Status = st;
    result = WalkResult::Found;
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    close(fd);
    w.Walked.StoppedAt = step.Name;
    w.Walked.StoppedInLink = !step.FromPath;
    result = Fail(w.Walked, w.Directory, WalkResult::DirectoryMissing, ENOTDIR);
    return false;
  }
  if (step.FromPath) ++w.Walked.PathSteps;
  CloseWalkedDirectory(w.Directory);
  w.Directory = fd;
  Append(w.Walked.Shown, step.Name);
  return true;
}

}  // namespace

WalkResult WalkPath(const std::vector<std::string_view>& components, WalkFlags flags,
                    WalkedPath& walked, int finalOpen) {
  walked = WalkedPath{};
  Walk w{walked, flags, finalOpen, {}};
  for (std::size_t i = components.size(); i-- > 0;)
    if (!components[i].empty()) w.Pending.push_back({std::string(components[i]), true});
  bool fromRoot = flags & WalkFromRoot;
  w.Directory = OpenRoot(fromRoot);
  if (w.Directory < 0) return Fail(walked, w.Directory, WalkResult::Failed, errno);
  walked.Shown = fromRoot ? "/" : "";
  if (w.Pending.empty()) return Fail(walked, w.Directory, WalkResult::Failed, EISDIR);
  WalkResult result = WalkResult::Failed;
  while (TakeStep(w, result)) {
  }
  return result;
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
  bool fromRoot = !hostPath.empty() && hostPath[0] == '/';
  return WalkPath(components, fromRoot ? WalkFromRoot : WalkNoFlags, walked);
}

std::string JoinPath(std::string shown, std::string_view name) {
  Append(shown, name);
  return shown;
}

std::string ShownPath(const WalkedPath& walked) { return JoinPath(walked.Shown, walked.Name); }

std::string MessagePath(std::string_view shown) {
  std::string path(shown);
  // "." on the way (line 4 of GREET.CFG may name the run directory so)
  // adds nothing to the path a person reads.
  for (std::size_t at; (at = path.find("/./")) != std::string::npos;) path.erase(at, 2);
  if (path.rfind("./", 0) == 0) path.erase(0, 2);
  while (path.size() >= 2 && path.compare(path.size() - 2, 2, "/.") == 0) path.resize(path.size() - 2);
  if (path == ".") path.clear();
  if (!path.empty() && path[0] == '/') return path;
  char here[4096];
  if (!getcwd(here, sizeof here)) return path.empty() ? "." : path;
  std::string full = here;
  if (path.empty()) return full;
  if (full.back() != '/') full += '/';
  return full + path;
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
