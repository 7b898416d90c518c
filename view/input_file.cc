// The display file, read block by block into the page.
#include "view/input_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/base/open_at.h"
#include "platform/base/path_walk.h"
#include "view/options.h"

namespace {

constexpr std::size_t BlockSize = 64 * 1024;

std::string ReadFailure(const std::string& path, int error) {
  std::string name = path == "-" ? "standard input" : path;
  return "cannot read " + name + ": " + std::strerror(error);
}

// The file at path, opened where the walk found it: never through a
// symbolic link of another account's, which could show a file that only
// root may read. -1 with the message.
int OpenInput(const std::string& path, std::string& message) {
  if (path.empty()) {
    message = ReadFailure(path, ENOENT);
    return -1;
  }
  WalkedPath walked;
  WalkResult result = WalkHostPath(path, walked);
  int fd = -1;
  int error = walked.Error;
  if (result == WalkResult::Found) {
    fd = OpenAt(walked.Directory, walked.Name.c_str(), O_RDONLY);
    error = errno;
  } else if (result == WalkResult::Missing) {
    error = ENOENT;
  }
  if (fd < 0) {
    if (result == WalkResult::LinkRefused || (result == WalkResult::Found && error == ELOOP))
      message = "cannot read " + path + ": symbolic link " +
                (result == WalkResult::LinkRefused ? walked.Shown : ShownPath(walked)) +
                " belongs to another account, not followed";
    else
      message = ReadFailure(path, error);
  }
  CloseWalk(walked);
  return fd;
}

}  // namespace

bool ReadDisplayFile(const std::string& path, Page& page, FileIdentity& identity,
                     std::string& message) {
  int given = path == "-" ? 0 : DescriptorOfPath(path);
  int fd = given >= 0 ? given : OpenInput(path, message);
  if (fd < 0) return false;
  struct stat st;
  identity = fstat(fd, &st) == 0 ? IdentifyStatus(st) : FileIdentity{};
  StartPage(page);
  std::vector<std::uint8_t> block(BlockSize);
  bool ok = true, atEnd = false;
  // Each block filled before the page takes it, however a pipe or terminal
  // hands the bytes over: the page draws only what follows a block's last
  // "@CLS@". A directory opens, and its first read says what it is.
  while (!page.Ended && !atEnd && ok) {
    std::size_t filled = 0;
    while (filled < block.size()) {
      ssize_t got = read(fd, block.data() + filled, block.size() - filled);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        message = ReadFailure(path, errno);
        ok = false;
        break;
      }
      if (got == 0) {
        atEnd = true;
        break;
      }
      // A 0x1A ends the file: nothing after it is waited for.
      bool ends = std::memchr(block.data() + filled, 0x1A, std::size_t(got)) != nullptr;
      filled += std::size_t(got);
      if (ends) break;
    }
    AddPageBytes(page, block.data(), filled);
  }
  if (given < 0) close(fd);
  EndPageInput(page);
  return ok;
}
