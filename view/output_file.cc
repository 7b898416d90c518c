// The output: buffered writes to standard output, or to a temporary file
// that a rename puts in place of the old one.
#include "view/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/base/full_write.h"
#include "platform/base/signal_ends.h"
#include "platform/base/temporary_file.h"

namespace {

constexpr std::size_t FlushSize = 64 * 1024;

// An interrupt, a termination or a hang-up removes the temporary file before
// it ends the program, through the fatal signals' handler.
void WatchTemp(const std::string& path) {
  ArmFileRemoval(path);
  if (!Ends.FileArmed) return;  // a path too long to keep
  struct sigaction end {};
  end.sa_handler = FatalSignal;
  sigemptyset(&end.sa_mask);
  end.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &end, nullptr);
}

void ForgetTemp() {
  for (int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, SIG_DFL);
  DisarmFileRemoval();
}

std::string Name(const Output& output) { return output.Path.empty() ? "standard output" : output.Path; }

// The mode of the file it replaces, or what a new file would get.
mode_t ReplacementMode(const std::string& path) {
  struct stat old {};
  if (stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) return old.st_mode & 07777;
  return NewFileMode();
}

bool Flush(Output& output) {
  if (output.Error == 0) output.Error = WriteFully(output.Fd, output.Buffer.data(), output.Buffer.size());
  output.Buffer.clear();
  return output.Error == 0;
}

std::string Failure(const Output& output, int error) {
  return "cannot write " + Name(output) + ": " + std::strerror(error);
}

}  // namespace

bool OpenOutput(Output& output, const std::string& path, std::string& message) {
  output = Output{};
  if (path.empty()) return true;
  output.Path = path;
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    // A device or a pipe is written as it is: renaming a file over it would
    // put a file in its place (/dev/null, when run as root).
    output.Fd = S_ISDIR(st.st_mode) ? -1 : open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (output.Fd < 0) {
      message = Failure(output, S_ISDIR(st.st_mode) ? EISDIR : errno);
      return false;
    }
    output.Direct = true;
    return true;
  }
  // A symbolic link keeps pointing where it did: its target is replaced.
  char resolved[4096];
  std::string target = realpath(path.c_str(), resolved) ? std::string(resolved) : path;
  output.TargetPath = target;
  std::string temp;
  int fd = MakeTemporaryBeside(target, temp);
  if (fd < 0) {
    message = Failure(output, errno);
    return false;
  }
  output.Fd = fd;
  output.TempPath = temp;
  WatchTemp(temp);
  if (fchmod(fd, ReplacementMode(target)) != 0) {
    message = Failure(output, errno);
    AbandonOutput(output);
    return false;
  }
  return true;
}

bool WriteOutput(Output& output, std::string_view bytes) {
  if (output.Error != 0) return false;
  output.Buffer.append(bytes);
  return output.Buffer.size() < FlushSize || Flush(output);
}

bool FinishOutput(Output& output, std::string& message) {
  Flush(output);
  if (output.Direct) {
    if (close(output.Fd) != 0 && output.Error == 0) output.Error = errno;
    output.Fd = -1;
  } else if (output.Error == 0 && !output.Path.empty()) {
    // On the disk before the rename, so that a crash leaves the old file or
    // the whole new one.
    if (fsync(output.Fd) != 0 && errno != EINVAL) output.Error = errno;
    if (close(output.Fd) != 0 && output.Error == 0) output.Error = errno;
    output.Fd = -1;
    if (output.Error == 0 && rename(output.TempPath.c_str(), output.TargetPath.c_str()) != 0)
      output.Error = errno;
    if (output.Error == 0) {
      ForgetTemp();
      output.TempPath.clear();
    }
  }
  if (output.Error == 0) return true;
  // A reader that went away (| head) needs no message.
  message = output.Error == EPIPE ? "" : Failure(output, output.Error);
  AbandonOutput(output);
  return false;
}

void AbandonOutput(Output& output) {
  if (output.TempPath.empty()) return;
  if (output.Fd >= 0) close(output.Fd);
  output.Fd = -1;
  unlink(output.TempPath.c_str());
  output.TempPath.clear();
  ForgetTemp();
}
