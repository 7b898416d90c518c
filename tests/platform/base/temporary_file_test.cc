// The temporary file beside a file to replace: its name and mode, and its
// arming for the fatal signals' removal from its create to its rename or
// removal, on a real directory.
#include "platform/base/temporary_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "platform/base/signal_ends.h"
#include "tests/platform/base/child_answer.h"
#include "tests/support/current_dir.h"
#include "tests/support/file_bytes.h"
#include "tests/support/unprivileged.h"

namespace {

// The umask for the life of the object, then the one before.
struct UmaskFor {
  explicit UmaskFor(mode_t mask) : Previous(umask(mask)) {}
  ~UmaskFor() { umask(Previous); }
  UmaskFor(const UmaskFor&) = delete;
  UmaskFor& operator=(const UmaskFor&) = delete;
  mode_t Previous;
};

bool TerminationHeld() {
  sigset_t now;
  sigprocmask(SIG_BLOCK, nullptr, &now);
  return sigismember(&now, SIGTERM) == 1;
}

class TemporaryFileTest : public testing::Test {
 protected:
  void SetUp() override {
    directory_ = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(directory_, 0);
  }
  void TearDown() override {
    if (directory_ >= 0) close(directory_);
  }
  // The names in the directory, joined with spaces.
  std::string Names() const {
    std::string text;
    for (const std::string& name : DirectoryNames(dir_.Path)) text += (text.empty() ? "" : " ") + name;
    return text;
  }
  ScratchDir dir_;
  int directory_ = -1;
};

// Whatever the umask, the new file is the running account's alone until
// the replacement gives it its mode: a reader never sees it half made.
TEST_F(TemporaryFileTest, ANewEmptyFileOfTheAccountsOwnArmedAsItIsMade) {
  for (mode_t mask : {mode_t(0), mode_t(022), mode_t(077)}) {
    for (bool besideOld : {false, true}) {
      SCOPED_TRACE("umask " + std::to_string(mask) + (besideOld ? ", beside an old file" : ""));
      UmaskFor umaskNow(mask);
      std::string name;
      int fd = MakeTemporaryIn(directory_, name, besideOld);
      ASSERT_GE(fd, 0) << std::strerror(errno);
      ASSERT_EQ(name.size(), 13u) << name;
      EXPECT_EQ(name.substr(0, 7), ".greet-");
      for (char c : name.substr(7)) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << name;
      struct stat st;
      ASSERT_EQ(fstat(fd, &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_mode & 07777, 0600u);
      EXPECT_EQ(st.st_uid, geteuid());
      EXPECT_EQ(st.st_size, 0);
      struct stat named;
      ASSERT_EQ(fstatat(directory_, name.c_str(), &named, AT_SYMLINK_NOFOLLOW), 0);
      EXPECT_EQ(named.st_ino, st.st_ino);
      // Read and written through the one descriptor, which no program the
      // run starts inherits.
      EXPECT_EQ(fcntl(fd, F_GETFL) & O_ACCMODE, O_RDWR);
      EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
      EXPECT_EQ(write(fd, "abc", 3), 3);
      char back[4] = {};
      EXPECT_EQ(pread(fd, back, 3, 0), 3);
      EXPECT_STREQ(back, "abc");
      // Armed by its name in the directory's descriptor, never by a path.
      EXPECT_EQ(Ends.FileArmed, 1);
      EXPECT_EQ(Ends.FileDirectory, directory_);
      EXPECT_EQ(std::string(Ends.FileName), name);
      EXPECT_EQ(Ends.FileBesideOld, besideOld);
      EXPECT_FALSE(TerminationHeld());
      close(fd);
      RemoveTemporaryIn(directory_, name);
    }
  }
  EXPECT_EQ(Names(), "");
}

// The ending signals are held only for the calls that make, rename or
// remove the file: the caller's own mask is what it was, held or not.
TEST_F(TemporaryFileTest, TheCallersSignalMaskIsKept) {
  for (bool heldBefore : {false, true}) {
    SCOPED_TRACE(heldBefore ? "SIGTERM held by the caller" : "nothing held");
    sigset_t term, previous;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    ASSERT_EQ(sigprocmask(heldBefore ? SIG_BLOCK : SIG_UNBLOCK, &term, &previous), 0);
    std::string first, second;
    int a = MakeTemporaryIn(directory_, first, false);
    EXPECT_EQ(TerminationHeld(), heldBefore);
    EXPECT_EQ(RenameTemporaryIn(directory_, first, "renamed"), 0);
    EXPECT_EQ(TerminationHeld(), heldBefore);
    int b = MakeTemporaryIn(directory_, second, false);
    RemoveTemporaryIn(directory_, second);
    EXPECT_EQ(TerminationHeld(), heldBefore);
    ASSERT_EQ(sigprocmask(SIG_SETMASK, &previous, nullptr), 0);
    if (a >= 0) close(a);
    if (b >= 0) close(b);
    unlink("renamed");
  }
}

// A rename that succeeds disarms (the name is the target's now); one that
// fails leaves the file where it was and armed, for the end to remove.
TEST_F(TemporaryFileTest, TheRenameDisarmsOnlyWhenItSucceeds) {
  WriteFile("NEWS.ANS", "old");
  MakeDirs("FULLDIR/inside");
  std::string name;
  int fd = MakeTemporaryIn(directory_, name, true);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "new", 3), 3);
  close(fd);

  EXPECT_EQ(RenameTemporaryIn(directory_, name, "FULLDIR"), EISDIR);
  EXPECT_EQ(Ends.FileArmed, 1);
  EXPECT_EQ(ReadFile(name), "new");

  EXPECT_EQ(RenameTemporaryIn(directory_, name, "NEWS.ANS"), 0);
  EXPECT_EQ(Ends.FileArmed, 0);
  EXPECT_EQ(ReadFile("NEWS.ANS"), "new");
  EXPECT_EQ(Names(), "FULLDIR NEWS.ANS");
}

// At the program's end an armed file is removed as a fatal signal would;
// a disarmed one's name is left alone, whatever holds it now.
TEST_F(TemporaryFileTest, TheEndRemovesOnlyWhatIsStillArmed) {
  std::string name;
  int fd = MakeTemporaryIn(directory_, name, false);
  ASSERT_GE(fd, 0);
  close(fd);
  RemoveArmedTemporary();
  EXPECT_EQ(Ends.FileArmed, 0);
  EXPECT_EQ(Names(), "");

  fd = MakeTemporaryIn(directory_, name, false);
  ASSERT_GE(fd, 0);
  close(fd);
  ASSERT_EQ(RenameTemporaryIn(directory_, name, "NEWS.ANS"), 0);
  WriteFile(name, "somebody else's");
  RemoveArmedTemporary();
  EXPECT_EQ(ReadFile(name), "somebody else's");

  // Removed by the replacement itself: disarmed, and the name gone.
  std::string other;
  fd = MakeTemporaryIn(directory_, other, false);
  ASSERT_GE(fd, 0);
  close(fd);
  RemoveTemporaryIn(directory_, other);
  EXPECT_EQ(Ends.FileArmed, 0);
  EXPECT_FALSE(FileExists(other));
}

// A directory that takes no new file: nothing made, nothing armed, and the
// create's own errno for the caller to tell.
TEST_F(TemporaryFileTest, ACreateThatFailsKeepsItsErrno) {
  MakeDirs("gone");
  int gone = open("gone", O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(gone, 0);
  ASSERT_EQ(rmdir("gone"), 0);
  WriteFile("plain", "");
  int plain = open("plain", O_PATH | O_CLOEXEC);
  ASSERT_GE(plain, 0);
  struct Case {
    const char* What;
    int Directory;
    int Error;
  };
  const Case cases[] = {
      {"a directory removed since it was opened", gone, ENOENT},
      {"a file where the directory should be", plain, ENOTDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    std::string name = "unset";
    errno = 0;
    EXPECT_EQ(MakeTemporaryIn(c.Directory, name, true), -1);
    EXPECT_EQ(errno, c.Error);
    EXPECT_EQ(name, "unset");
    EXPECT_EQ(Ends.FileArmed, 0);
  }
  close(gone);
  close(plain);
  EXPECT_EQ(Names(), "plain");
}

TEST_F(TemporaryFileTest, ADirectoryTheAccountMayNotWrite) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a child as another account";
  std::string why = WhyNoUnprivilegedChild();
  if (!why.empty()) GTEST_SKIP() << why;
  ASSERT_EQ(chmod(dir_.Path.c_str(), 0755), 0);
  int directory = directory_;
  EXPECT_EQ(AnswerAsNobody([directory] {
              std::string name;
              errno = 0;
              int fd = MakeTemporaryIn(directory, name, false);
              return std::to_string(fd) + " " + std::to_string(errno) + " " + std::to_string(Ends.FileArmed);
            }),
            "-1 " + std::to_string(EACCES) + " 0");
  EXPECT_EQ(Names(), "");
}

// The mode a created file gets, as the umask makes it; the umask itself is
// left as it was.
TEST(NewFileModeTest, TheUmaskTakenFromReadWriteForAll) {
  struct Case {
    mode_t Mask, Mode;
  };
  for (Case c : {Case{0, 0666}, Case{022, 0644}, Case{027, 0640}, Case{077, 0600}, Case{0777, 0}}) {
    UmaskFor umaskNow(c.Mask);
    EXPECT_EQ(NewFileMode(), c.Mode) << "umask " << c.Mask;
    EXPECT_EQ(umask(c.Mask), c.Mask);
  }
}

}  // namespace
