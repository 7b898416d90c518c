// Temporary files beside their targets.
#include "platform/base/temporary_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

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

int MakeTemporaryIn(int directory, std::string& name) {
  std::uint64_t state = Seed();
  for (int attempt = 0; attempt < Attempts; ++attempt) {
    std::string candidate = ".greet-";
    for (int i = 0; i < 6; ++i) {
      // A 64-bit linear congruential step: enough to spread the names.
      state = state * 6364136223846793005u + 1442695040888963407u;
      candidate += Letters[(state >> 33) % (sizeof Letters - 1)];
    }
    int fd;
    do {
      fd = openat(directory, candidate.c_str(),
                  O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
      name = candidate;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

mode_t NewFileMode() {
  // The umask can only be read by setting it.
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}
