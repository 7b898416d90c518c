// The display file, read block by block into the page.
#include "view/input_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t BlockSize = 64 * 1024;

std::string Failure(const std::string& path, int error) {
  std::string name = path == "-" ? "standard input" : path;
  return "cannot read " + name + ": " + std::strerror(error);
}

}  // namespace

bool ReadDisplayFile(const std::string& path, Page& page, std::string& message) {
  int fd = 0;
  if (path != "-") {
    do fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      message = Failure(path, errno);
      return false;
    }
  }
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
        message = Failure(path, errno);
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
  if (fd != 0) close(fd);
  EndPageInput(page);
  return ok;
}
