// job_floor: the reads and writes that one greet run's outputs need, and
// nothing else, for make bench to measure greet against.
//
//   job_floor DATABASE LIST-BYTES DISPLAY-BYTES
//
// In the current directory: reads DATABASE to its end, writes FLOOR.LST of
// LIST-BYTES bytes, reads it back, and writes FLOOR.BBS of DISPLAY-BYTES
// bytes, all in blocks of 64 KiB. The bytes written are whatever the block
// holds: what they cost does not depend on what they are. FLOOR.LST is
// written over and cut where the writes end, as greet writes QMDATA.DAT;
// FLOOR.BBS is replaced whole, as a display file must be: written beside it
// into a new file, synced, renamed over it, and the directory synced so that
// the rename lasts.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

char Block[64 * 1024];

bool ReadAll(const char* path) {
  int fd = open(path, O_RDONLY);
  if (fd < 0) return false;
  ssize_t n;
  while ((n = read(fd, Block, sizeof Block)) > 0) {
  }
  return close(fd) == 0 && n == 0;
}

// Writes the file over, never truncating it first, and cuts it after the
// last byte written.
bool WriteBytes(const char* path, long long bytes) {
  int fd = open(path, O_WRONLY | O_CREAT, 0644);
  if (fd < 0) return false;
  for (long long left = bytes; left > 0;) {
    std::size_t size = left < static_cast<long long>(sizeof Block) ? std::size_t(left) : sizeof Block;
    ssize_t n = write(fd, Block, size);
    if (n <= 0) return false;
    left -= n;
  }
  return ftruncate(fd, off_t(bytes)) == 0 && close(fd) == 0;
}

bool ReplaceWith(const char* path, const char* temporary, long long bytes) {
  int dir = open(".", O_RDONLY | O_DIRECTORY);
  if (dir < 0) return false;
  int fd = openat(dir, temporary, O_WRONLY | O_CREAT | O_EXCL, 0644);
  bool ok = fd >= 0;
  for (long long left = bytes; ok && left > 0;) {
    std::size_t size = left < static_cast<long long>(sizeof Block) ? std::size_t(left) : sizeof Block;
    ssize_t n = write(fd, Block, size);
    ok = n > 0;
    left -= n;
  }
  ok = ok && fsync(fd) == 0;
  if (fd >= 0 && close(fd) != 0) ok = false;
  ok = ok && renameat(dir, temporary, dir, path) == 0 && fsync(dir) == 0;
  return close(dir) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  bool ok = ReadAll(argv[1]) && WriteBytes("FLOOR.LST", std::atoll(argv[2])) &&
            ReadAll("FLOOR.LST") &&
            ReplaceWith("FLOOR.BBS", "FLOOR.BBS.NEW", std::atoll(argv[3]));
  return ok ? 0 : 1;
}
