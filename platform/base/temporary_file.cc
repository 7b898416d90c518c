// Temporary files beside their targets.
#include "platform/base/temporary_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <vector>

int MakeTemporaryBeside(const std::string& target, std::string& path) {
  std::size_t slash = target.rfind('/');
  std::string directory = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string pattern = directory + "." + name + ".XXXXXX";
  std::vector<char> made(pattern.begin(), pattern.end());
  made.push_back('\0');
  int fd = mkostemp(made.data(), O_CLOEXEC);
  if (fd >= 0) path = made.data();
  return fd;
}

mode_t NewFileMode() {
  // The umask can only be read by setting it.
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}
