// POSIX failures become DOS codes: on real files, and in the one table.
#include "platform/dos/dos_errors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/dos/dos_files.h"
#include "tests/support/current_dir.h"
#include "tests/support/file_bytes.h"
#include "tests/support/unprivileged.h"

namespace {

// The fixture's members are constructed before SetUp runs, so dir_ is already in place when SetUp
// creates the relative names.
class DosFailureTest : public testing::Test {
 protected:
  // The names on disk have mixed case while the tests ask in upper case. A lookup by exact
  // spelling would report SUBDIR as not found instead of denied.
  void SetUp() override {
    mkdir("SubDir", 0755);
    WriteFile("Plain.txt", "plain");
  }
  ScratchDir dir_;
};

TEST_F(DosFailureTest, OpenAndCreateFailures) {
  struct Case { const char* path; bool create; int code; };
  // A missing last name gives DosFileNotFound only when opening; a create would make that name, so
  // its failures here come from the directory part or from a name that is itself a directory.
  const Case cases[] = {
      {"NOFILE.DAT", false, DosFileNotFound},
      {"NODIR\\FILE.DAT", false, DosPathNotFound},
      {"NODIR\\FILE.DAT", true, DosPathNotFound},
      {"PLAIN.TXT\\FILE.DAT", false, DosPathNotFound},  // a file where a directory is expected
      {"PLAIN.TXT\\FILE.DAT", true, DosPathNotFound},
      {"SUBDIR", false, DosAccessDenied},                // a directory opened as a file
      {"SUBDIR", true, DosAccessDenied},
      {"C:", false, DosAccessDenied},
      {"\\", true, DosAccessDenied},
  };
  for (const Case& c : cases) {
    int handle = -1;
    int code = c.create ? DosCreate(c.path, handle).Code : DosOpen(c.path, 0x40, handle).Code;
    EXPECT_EQ(code, c.code) << c.path << (c.create ? " created" : " opened");
    // A failed call must leave the handle at -1, so a caller cannot mistake it for an open file.
    EXPECT_EQ(handle, -1) << c.path;
  }
}

// On Linux, /dev/full opens normally and fails each write with ENOSPC, so the error shows up at
// the write and not at the open.
TEST_F(DosFailureTest, AWriteOnAFullDeviceIs101) {
  int handle = -1;
  ASSERT_EQ(DosOpen("\\DEV\\FULL", 0x01, handle).Code, DosOk);
  EXPECT_EQ(DosWrite(handle, "abc", 3).Code, DosDiskFull);
  EXPECT_EQ(DosClose(handle).Code, DosOk);
}

TEST_F(DosFailureTest, AWriteOnAClosedPipeIs101) {
  // Writing to a pipe with no reader raises SIGPIPE, which by default ends the process. Once it is
  // ignored, the write fails with EPIPE instead. The setting stays in force for later tests in
  // this process.
  std::signal(SIGPIPE, SIG_IGN);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  EXPECT_EQ(DosWrite(fds[1], "abc", 3).Code, DosDiskFull);
  close(fds[1]);
}

TEST_F(DosFailureTest, AccessBitsOfTheOpenMode) {
  int reader = -1, writer = -1, both = -1, bad = -1;
  ASSERT_EQ(DosOpen("PLAIN.TXT", 0x40, reader).Code, DosOk);
  ASSERT_EQ(DosOpen("PLAIN.TXT", 0x41, writer).Code, DosOk);
  ASSERT_EQ(DosOpen("PLAIN.TXT", 0x42, both).Code, DosOk);
  // The low bits choose the access: 0 reads, 1 writes, 2 does both. 3 names no access and is
  // refused even though the file exists.
  EXPECT_EQ(DosOpen("PLAIN.TXT", 0x43, bad).Code, DosInvalidAccess);

  char byte;
  std::size_t got = 0;
  EXPECT_EQ(DosWrite(reader, "x", 1).Code, DosAccessDenied);
  EXPECT_EQ(DosRead(writer, &byte, 1, got).Code, DosAccessDenied);
  EXPECT_EQ(DosWrite(both, "P", 1).Code, DosOk);
  // Each open has its own file position, so the reader is still at byte 0 and sees the 'P' that
  // the third handle has just written over the 'p' of "plain".
  EXPECT_EQ(DosRead(reader, &byte, 1, got).Code, DosOk);
  EXPECT_EQ(got, 1u);
  EXPECT_EQ(byte, 'P');

  // No descriptor reaches a program started later.
  for (int fd : {reader, writer, both}) {
    EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
    EXPECT_EQ(DosClose(fd).Code, DosOk);
  }
}

// By an unprivileged user, whom the file's permissions bind (root may write
// any file): the name is found, the file may be read, not truncated.
TEST_F(DosFailureTest, ARefusedCreateIsAccessDenied) {
  std::string why = WhyNoUnprivilegedChild();
  if (!why.empty()) GTEST_SKIP() << why;
  WriteFile("ReadOnly.txt", "keep");
  ASSERT_EQ(chmod("ReadOnly.txt", 0444), 0);
  // The other user must be able to list and search this directory; otherwise the lookup would fail
  // before the file's own permissions counted.
  ASSERT_EQ(chmod(".", 0755), 0);
  // The lambda reports through its return value, and 99 is a result that none of the DOS codes
  // expected here uses.
  int code = RunUnprivileged([] {
    if (access("ReadOnly.txt", R_OK) != 0) return 99;  // not even readable: a wrong set-up
    int handle = -1;
    return DosCreate("READONLY.TXT", handle).Code;
  });
  EXPECT_EQ(code, DosAccessDenied);
  EXPECT_EQ(ReadFile("ReadOnly.txt"), "keep");
}

TEST(DosErrorTableTest, EveryListedErrno) {
  // missingDirectory matters for ENOENT, which alone is listed both ways: 2 when the file is
  // missing, 3 when a directory is. The codes are plain numbers, so a changed constant fails here
  // too.
  struct Case { int err; bool missingDirectory; int code; };
  const Case cases[] = {
      {ENOENT, false, 2}, {ENOENT, true, 3},   {ENOTDIR, false, 3}, {ENAMETOOLONG, false, 3},
      {ELOOP, false, 3},  {EMFILE, false, 4},  {ENFILE, false, 4},  {EACCES, false, 5},
      {EPERM, false, 5},  {EISDIR, false, 5},  {EROFS, false, 150}, {EIO, false, 162},
      {ENOSPC, false, 101}, {EFBIG, false, 101}, {EDQUOT, false, 101}, {EPIPE, false, 101},
      {EBUSY, false, 5},  {EINVAL, false, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DosErrorFromErrno(c.err, c.missingDirectory), c.code) << "errno " << c.err;
  }
}

TEST_F(DosFailureTest, SameFileThroughAnyCaseOfItsName) {
  int handle = -1;
  ASSERT_EQ(DosOpen("plain.TXT", 0x40, handle).Code, DosOk);
  EXPECT_TRUE(SameFile(IdentifyFile("PLAIN.TXT"), IdentifyHandle(handle)));
  EXPECT_TRUE(SameFile(IdentifyFile("SUBDIR\\..\\Plain.txt"), IdentifyFile("PLAIN.TXT")));
  EXPECT_FALSE(SameFile(IdentifyFile("PLAIN.TXT"), IdentifyFile("SUBDIR")));
  // Two failed lookups must not count as one file, even under the same name.
  EXPECT_FALSE(SameFile(IdentifyFile("MISSING"), IdentifyFile("MISSING")));
  EXPECT_EQ(DosClose(handle).Code, DosOk);
}

}  // namespace
