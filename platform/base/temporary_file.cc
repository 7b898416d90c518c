// Temporary files beside their targets.
#include "platform/base/temporary_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

#include "platform/base/open_at.h"
#include "platform/base/signal_ends.h"

namespace {

constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int Attempts = 100;

std::uint64_t Seed() {
  std::uint64_t seed = 0;
  if (getrandom(&seed, sizeof seed, GRND_NONBLOCK) == ssize_t(sizeof seed)) return seed;
  // Without the kernel's randomness a clash is only likelier, never harmful:
  // the create is exclusive and tried again.
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::uint64_t(now.tv_nsec) ^ (std::uint64_t(now.tv_sec) << 20) ^
         std::uint64_t(getpid()) << 40;
}

}  // namespace

int MakeTemporaryIn(int directory, std::string& name, bool besideOld) {
  std::uint64_t state = Seed();
  for (int attempt = 0; attempt < Attempts; ++attempt) {
    std::string candidate = ".greet-";
    for (int i = 0; i < 6; ++i) {
      // A 64-bit linear congruential step: enough to spread the names.
      state = state * 6364136223846793005u + 1442695040888963407u;
      candidate += Letters[(state >> 33) % (sizeof Letters - 1)];
    }
    // Only the create and the arming in the window: the create of a new
    // file does not wait, and the arming copies the name.
    HeldSignals held = HoldEndingSignals();
    int fd = OpenAt(directory, candidate.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    int error = errno;
    if (fd >= 0) ArmFileRemoval(directory, candidate, besideOld);
    ReleaseEndingSignals(held);
    if (fd >= 0) {
      name = std::move(candidate);
      return fd;
    }
    if (error != EEXIST) {
      errno = error;
      return -1;
    }
  }
  errno = EEXIST;
  return -1;
}

void RemoveTemporaryIn(int directory, const std::string& name) {
  HeldSignals held = HoldEndingSignals();
  unlinkat(directory, name.c_str(), 0);
  DisarmFileRemoval();
  ReleaseEndingSignals(held);
}

void RemoveArmedTemporary() {
  if (Ends.FileArmed) RemoveTemporaryIn(Ends.FileDirectory, Ends.FileName);
}

int RenameTemporaryIn(int directory, const std::string& name, const std::string& target) {
  HeldSignals held = HoldEndingSignals();
  int error = renameat(directory, name.c_str(), directory, target.c_str()) == 0 ? 0 : errno;
  if (error == 0) DisarmFileRemoval();
  ReleaseEndingSignals(held);
  return error;
}

mode_t NewFileMode() {
  // The umask can only be read by setting it.
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}
