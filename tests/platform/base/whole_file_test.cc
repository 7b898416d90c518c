// Replacing a file whole on real directories: the ways a file is written
// (replaced whole, in place and why), each refusal with its words, a name
// that changed between the start and the finish, and the failures that
// leave the old file as it was.
#include "platform/base/whole_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/file_trust.h"
#include "platform/base/signal_ends.h"
#include "tests/platform/base/child_answer.h"
#include "tests/support/current_dir.h"
#include "tests/support/file_bytes.h"
#include "tests/support/unprivileged.h"

namespace {

const std::string Yesterday = "yesterday's bulletin, longer than today's\r\n@PAUSE@";
const std::string Today = "today's\r\n";

std::string ErrnoName(int error) {
  const char* name = strerrorname_np(error);
  return name ? name : std::to_string(error);
}

const char* RefusalName(WholeFileRefusal why) {
  switch (why) {
    case WholeFileRefusal::None: return "None";
    case WholeFileRefusal::Link: return "Link";
    case WholeFileRefusal::NotAFile: return "NotAFile";
    case WholeFileRefusal::Input: return "Input";
    case WholeFileRefusal::Directory: return "Directory";
    case WholeFileRefusal::SecondLink: return "SecondLink";
    case WholeFileRefusal::OthersFifo: return "OthersFifo";
    case WholeFileRefusal::NoReader: return "NoReader";
  }
  return "?";
}

// An outcome in one line, to compare whole (and to hand back from a child).
std::string Told(const WholeFileOutcome& outcome) {
  switch (outcome.Result) {
    case WholeFileResult::Done: return "done";
    case WholeFileResult::Failed: return "failed: " + ErrnoName(outcome.Error);
    case WholeFileResult::Refused: break;
  }
  return std::string("refused (") + RefusalName(outcome.Why) + ", " + ErrnoName(outcome.Error) +
         "): " + outcome.Subject + ": " + outcome.Cause;
}

// The way a started file is written.
std::string Way(const WholeFile& file) {
  if (file.Replacing) return "replaced whole";
  switch (file.InPlaceBecause) {
    case WholeFileInPlace::No: return "not started";
    case WholeFileInPlace::NotAFile: return "in place: not a file";
    case WholeFileInPlace::SecondLink: return "in place: second link";
    case WholeFileInPlace::OwnerNotKept: return "in place: owner not kept";
    case WholeFileInPlace::NoNewFiles: return "in place: no new files";
  }
  return "?";
}

struct stat StatusOf(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) st.st_mode = 0;
  return st;
}

FileIdentity IdentityOf(const std::string& path) {
  struct stat st = StatusOf(path);
  return st.st_mode == 0 ? FileIdentity{} : IdentifyStatus(st);
}

// Any temporary file left in a directory.
bool LeavesTemporary(const std::string& directory) {
  for (const std::string& name : DirectoryNames(directory))
    if (name.rfind(".greet-", 0) == 0) return true;
  return false;
}

// Walks the path and starts writing it: the start's outcome in words.
std::string StartAt(const std::string& path, const WholeFileRules& rules, WholeFile& file) {
  WalkedPath walked;
  WalkResult result = WalkHostPath(path, walked);
  if (result != WalkResult::Found && result != WalkResult::Missing) {
    CloseWalk(walked);
    return "<walk failed>";
  }
  std::string told = Told(StartWholeFile(walked, rules, file));
  CloseWalk(walked);
  return told;
}

// The bytes written to a started file, then its finish: both in words.
std::string WriteAndFinish(WholeFile& file, const std::string& bytes) {
  std::string told = write(file.Fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()) ? "" : "<short write> ";
  return told + Told(FinishWholeFile(file));
}

// A scratch directory that a child as nobody may enter, under the umask
// 022; the FIFOs' readers and the sockets that a test opens are closed at
// its end.
class WholeFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // The children as nobody must reach what the test makes.
    ASSERT_EQ(chmod(dir_.Path.c_str(), 0755), 0);
    previousMask_ = umask(022);
  }
  void TearDown() override {
    for (int fd : held_) close(fd);
    umask(previousMask_);
  }
  void Fifo(const std::string& path, uid_t owner = 0) {
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path;
    ASSERT_EQ(lchown(path.c_str(), owner, owner), 0) << path;
  }
  int Reader(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) held_.push_back(fd);
    return fd;
  }
  void Socket(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    held_.push_back(fd);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
  }
  // A directory of the owner's with exactly that mode.
  void Directory(const std::string& path, uid_t owner, mode_t mode) {
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0) << path;
    ASSERT_EQ(chown(path.c_str(), owner, owner), 0) << path;
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
  }
  void OwnedFile(const std::string& path, const std::string& bytes, uid_t owner, gid_t group, mode_t mode) {
    WriteFile(path, bytes);
    ASSERT_EQ(chown(path.c_str(), owner, group), 0) << path;
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
  }
  static bool AsRoot() { return geteuid() == 0; }
  ScratchDir dir_;
  std::vector<int> held_;
  mode_t previousMask_ = 0;
};

// The display file's rules: a regular file only, in a directory that no
// other account can write when run as root.
WholeFileRules DisplayRules() {
  WholeFileRules rules;
  rules.FilesOnly = true;
  rules.TrustedDirectoryOnly = true;
  return rules;
}

// The new contents go to a temporary file beside the old one, which readers
// see whole until the finish puts the new one in its place with the old
// one's owner, group and mode (set-id bits too, which a change of owner
// would clear); nothing else is left in the directory.
TEST_F(WholeFileTest, AReplacementPutsTheWholeNewFileInTheOldOnesPlace) {
  if (!AsRoot()) GTEST_SKIP() << "needs root to give the old file another account's owner";
  struct Case {
    const char* Name;
    uid_t Owner;
    gid_t Group;
    mode_t Mode;
  };
  const Case cases[] = {
      {"NEWS.ANS", 0, 0, 0640},
      {"SHARED.ANS", NobodyId, NobodyId, 0664},  // a mode the umask would not give
      {"SETID.ANS", NobodyId, 0, 06755},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    OwnedFile(c.Name, Yesterday, c.Owner, c.Group, c.Mode);
    FileIdentity old = IdentityOf(c.Name);
    WholeFile file;
    ASSERT_EQ(StartAt(c.Name, DisplayRules(), file), "done");
    EXPECT_EQ(Way(file), "replaced whole");
    EXPECT_TRUE(LeavesTemporary(dir_.Path));
    EXPECT_EQ(Ends.FileArmed, 1);
    EXPECT_TRUE(Ends.FileBesideOld);
    EXPECT_EQ(std::string(Ends.FileName), file.TemporaryName);
    ASSERT_EQ(write(file.Fd, Today.data(), Today.size()), ssize_t(Today.size()));
    // A reader meanwhile sees the old file whole.
    EXPECT_EQ(ReadFile(c.Name), Yesterday);
    EXPECT_EQ(Told(FinishWholeFile(file)), "done");
    EXPECT_EQ(ReadFile(c.Name), Today);
    struct stat now = StatusOf(c.Name);
    EXPECT_FALSE(SameFile(IdentifyStatus(now), old));
    EXPECT_EQ(now.st_uid, c.Owner);
    EXPECT_EQ(now.st_gid, c.Group);
    EXPECT_EQ(now.st_mode & 07777, c.Mode);
    EXPECT_FALSE(LeavesTemporary(dir_.Path));
    EXPECT_EQ(Ends.FileArmed, 0);
    EXPECT_EQ(file.Fd, -1);
    EXPECT_EQ(file.Directory, -1);
  }
}

// A file that is not there yet is made the same way, with the mode a
// create gets under the umask, not the temporary file's own.
TEST_F(WholeFileTest, AMissingFileIsMadeWholeWithTheUmasksMode) {
  umask(027);
  WholeFile file;
  ASSERT_EQ(StartAt("NEWS.ANS", DisplayRules(), file), "done");
  EXPECT_EQ(Way(file), "replaced whole");
  EXPECT_EQ(Ends.FileArmed, 1);
  EXPECT_FALSE(Ends.FileBesideOld);
  EXPECT_FALSE(FileExists("NEWS.ANS"));
  EXPECT_EQ(WriteAndFinish(file, Today), "done");
  EXPECT_EQ(ReadFile("NEWS.ANS"), Today);
  EXPECT_EQ(StatusOf("NEWS.ANS").st_mode & 07777, 0640u);
  EXPECT_EQ(StatusOf("NEWS.ANS").st_uid, geteuid());
  EXPECT_EQ(DirectoryNames(dir_.Path), std::vector<std::string>{"NEWS.ANS"});
}

TEST_F(WholeFileTest, AnAbandonedReplacementLeavesWhatWasThere) {
  WriteFile("NEWS.ANS", Yesterday);
  FileIdentity old = IdentityOf("NEWS.ANS");
  for (const char* name : {"NEWS.ANS", "NEW.ANS"}) {
    SCOPED_TRACE(name);
    WholeFile file;
    ASSERT_EQ(StartAt(name, DisplayRules(), file), "done");
    ASSERT_EQ(write(file.Fd, Today.data(), Today.size()), ssize_t(Today.size()));
    AbandonWholeFile(file);
    EXPECT_EQ(Ends.FileArmed, 0);
    EXPECT_EQ(file.Fd, -1);
    EXPECT_EQ(file.Directory, -1);
    EXPECT_EQ(DirectoryNames(dir_.Path), std::vector<std::string>{"NEWS.ANS"});
    EXPECT_EQ(ReadFile("NEWS.ANS"), Yesterday);
    EXPECT_TRUE(SameFile(IdentityOf("NEWS.ANS"), old));
  }
}

// Where the whole-file way is impossible by the file's nature, the old
// file itself is written: cut first when it is a regular file, so that
// nothing of yesterday's longer contents is left after today's; its
// descriptor waits on its writes again; no temporary file is made or
// armed. A device that the run reads as well is still written.
TEST_F(WholeFileTest, WrittenInPlaceWhereAReplacementCannotBe) {
  bool devices = mknod("NULL", S_IFCHR | 0666, makedev(1, 3)) == 0;
  Fifo("PIPE");
  int reader = Reader("PIPE");
  ASSERT_GE(reader, 0);
  WriteFile("LINKED.ANS", Yesterday);
  ASSERT_EQ(link("LINKED.ANS", "OTHER.ANS"), 0);
  struct Case {
    const char* Name;
    bool FilesOnly;
    const char* Input;
    const char* Way;
  };
  std::vector<Case> cases = {
      {"PIPE", false, nullptr, "in place: not a file"},
      {"LINKED.ANS", true, nullptr, "in place: second link"},
  };
  if (devices) {
    cases.push_back({"NULL", true, nullptr, "in place: not a file"});
    cases.push_back({"NULL", true, "NULL", "in place: not a file"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + (c.Input ? ", read too" : ""));
    FileIdentity before = IdentityOf(c.Name);
    FileIdentity input = c.Input ? IdentityOf(c.Input) : FileIdentity{};
    WholeFileRules rules;
    rules.FilesOnly = c.FilesOnly;
    rules.TrustedDirectoryOnly = true;
    rules.Inputs = &input;
    rules.InputCount = c.Input ? 1 : 0;
    WholeFile file;
    ASSERT_EQ(StartAt(c.Name, rules, file), "done");
    EXPECT_EQ(Way(file), c.Way);
    EXPECT_EQ(fcntl(file.Fd, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_EQ(Ends.FileArmed, 0);
    EXPECT_FALSE(LeavesTemporary(dir_.Path));
    EXPECT_EQ(WriteAndFinish(file, Today), "done");
    EXPECT_EQ(file.Fd, -1);
    EXPECT_TRUE(SameFile(IdentityOf(c.Name), before));
  }
  char got[64] = {};
  EXPECT_EQ(read(reader, got, sizeof got - 1), ssize_t(Today.size()));
  EXPECT_EQ(std::string(got), Today);
  EXPECT_EQ(ReadFile("LINKED.ANS"), Today);
  EXPECT_EQ(ReadFile("OTHER.ANS"), Today);
  if (!devices) GTEST_SKIP() << "no device node can be made here: the device case was left out";
}

// A file written in place whose descriptor the caller takes over: the rest
// is released, the descriptor stays open and writes on.
TEST_F(WholeFileTest, AnInPlaceDescriptorCanBeTakenOver) {
  WriteFile("LINKED.ANS", Yesterday);
  ASSERT_EQ(link("LINKED.ANS", "OTHER.ANS"), 0);
  WholeFile file;
  ASSERT_EQ(StartAt("LINKED.ANS", DisplayRules(), file), "done");
  ASSERT_EQ(Way(file), "in place: second link");
  int fd = file.Fd;
  ReleaseWholeFile(file);
  EXPECT_EQ(file.Directory, -1);
  EXPECT_EQ(write(fd, Today.data(), Today.size()), ssize_t(Today.size()));
  EXPECT_EQ(close(fd), 0);
  EXPECT_EQ(ReadFile("OTHER.ANS"), Today);
}

// An account that cannot make a file in the directory, or cannot give a new
// file the old one's owner or group, writes the old file in place, cut
// first; a file it may not write, or a new name in a directory it may not
// write, is the system's refusal, with nothing changed or made.
TEST_F(WholeFileTest, AnAccountThatCannotReplaceWritesInPlace) {
  if (!AsRoot()) GTEST_SKIP() << "needs root to make another account's files";
  std::string why = WhyNoUnprivilegedChild();
  if (!why.empty()) GTEST_SKIP() << why;
  Directory("roots", 0, 0755);
  OwnedFile("roots/NEWS.ANS", Yesterday, NobodyId, NobodyId, 0644);
  OwnedFile("roots/LOCKED.ANS", Yesterday, 0, 0, 0644);
  Directory("mine", NobodyId, 0755);
  OwnedFile("mine/ROOTS.ANS", Yesterday, 0, 0, 0666);
  OwnedFile("mine/GROUP.ANS", Yesterday, NobodyId, 0, 0664);
  struct Case {
    std::string Path, Told, Way;
  };
  const std::vector<Case> cases = {
      {"roots/NEWS.ANS", "done done", "in place: no new files"},
      {"mine/ROOTS.ANS", "done done", "in place: owner not kept"},
      {"mine/GROUP.ANS", "done done", "in place: owner not kept"},
      {"roots/LOCKED.ANS", "failed: EACCES", "not started"},
      {"roots/MISSING.ANS", "failed: EACCES", "not started"},
  };
  std::vector<FileIdentity> before;
  std::string expected;
  for (const Case& c : cases) {
    before.push_back(IdentityOf(c.Path));
    expected += c.Path + ": " + c.Told + ", " + c.Way + "\n";
  }
  EXPECT_EQ(AnswerAsNobody([&] {
              std::string text;
              for (const Case& c : cases) {
                WholeFile file;
                std::string told = StartAt(c.Path, DisplayRules(), file);
                std::string way = Way(file);
                if (told == "done") told += " " + WriteAndFinish(file, Today);
                text += c.Path + ": " + told + ", " + way + "\n";
              }
              return text;
            }),
            expected);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].Path);
    bool written = cases[i].Told == "done done";
    if (!before[i].Exists) continue;
    EXPECT_TRUE(SameFile(IdentityOf(cases[i].Path), before[i]));
    EXPECT_EQ(ReadFile(cases[i].Path), written ? Today : Yesterday);
  }
  EXPECT_EQ(StatusOf("mine/ROOTS.ANS").st_uid, 0u);
  EXPECT_EQ(StatusOf("mine/GROUP.ANS").st_gid, 0u);
  EXPECT_EQ(DirectoryNames("roots"), (std::vector<std::string>{"LOCKED.ANS", "NEWS.ANS"}));
  EXPECT_EQ(DirectoryNames("mine"), (std::vector<std::string>{"GROUP.ANS", "ROOTS.ANS"}));
}

// Every refusal leaves what the name holds as it was (a regular file not
// even cut), makes nothing and arms nothing; it says what is refused, as
// walked, and why.
TEST_F(WholeFileTest, EachRefusalAndItsWords) {
  if (!AsRoot()) GTEST_SKIP() << "needs root to make another account's files and directories";
  WriteFile("TARGET", "somebody's secret");
  const std::string secondLinkWords =
      "it has 2 hard links and another account can write %s (owner root, mode 0777): a link "
      "made there may lead to any file, so it is not written in place; remove the other links, "
      "or write into a directory that no other account can write";
  auto secondLink = [&](const std::string& directory) {
    std::string words = secondLinkWords;
    return words.replace(words.find("%s"), 2, directory);
  };
  Directory("pub", 0, 0775);
  WriteFile("pub/NEWS.ANS", Yesterday);
  struct Case {
    std::string What;
    std::function<void()> Before;  // makes what the walk finds
    std::string From, Path;        // walked from that directory
    std::function<void()> AfterWalk;
    bool FilesOnly, TrustedDirectoryOnly;
    std::string Told;
  };
  const std::vector<Case> cases = {
      {"a link in the name's place after the walk",
       [&] { WriteFile("NEWS.ANS", Yesterday); }, ".", "NEWS.ANS",
       [&] {
         EXPECT_EQ(unlink("NEWS.ANS"), 0);
         EXPECT_EQ(symlink("TARGET", "NEWS.ANS"), 0);
       },
       true, true, "refused (Link, EACCES): NEWS.ANS: a symbolic link took its place while it was opened"},
      {"a FIFO, for a regular file only",
       [&] {
         Fifo("PIPE");
         Reader("PIPE");
       },
       ".", "PIPE", [] {}, true, true, "refused (NotAFile, EACCES): PIPE: is no regular file (a FIFO or a socket)"},
      {"a socket, for a regular file only", [&] { Socket("SOCKET"); }, ".", "SOCKET", [] {}, true, true,
       "refused (NotAFile, EACCES): SOCKET: is no regular file (a FIFO or a socket)"},
      // The open's own look holds the rules too.
      {"a FIFO with a reader in the name's place after the walk",
       [&] { WriteFile("SWAPPED", Yesterday); }, ".", "SWAPPED",
       [&] {
         EXPECT_EQ(unlink("SWAPPED"), 0);
         Fifo("SWAPPED");
         EXPECT_GE(Reader("SWAPPED"), 0);
       },
       true, true, "refused (NotAFile, EACCES): SWAPPED: is no regular file (a FIFO or a socket)"},
      {"a FIFO without a reader in the name's place after the walk",
       [&] { WriteFile("LONELY", Yesterday); }, ".", "LONELY",
       [&] {
         EXPECT_EQ(unlink("LONELY"), 0);
         Fifo("LONELY");
       },
       true, true, "refused (NotAFile, EACCES): LONELY: is no regular file (a FIFO or a socket)"},
      {"a directory that another account may write, run as root", [] {}, ".", "pub/NEWS.ANS", [] {}, true,
       true, "refused (Directory, EACCES): pub: " + UntrustedDirectoryWords(StatusOf("pub"))},
      {"a second link where another account may write",
       [&] {
         Directory("shared", 0, 0777);
         WriteFile("shared/NEWS.ANS", Yesterday);
         EXPECT_EQ(link("shared/NEWS.ANS", "shared/OTHER.ANS"), 0);
       },
       ".", "shared/NEWS.ANS", [] {}, false, false,
       "refused (SecondLink, EACCES): shared/NEWS.ANS: " + secondLink("shared")},
      {"a second link where another account may write the current directory",
       [&] {
         Directory("here", 0, 0777);
         WriteFile("here/NEWS.ANS", Yesterday);
         EXPECT_EQ(link("here/NEWS.ANS", "here/OTHER.ANS"), 0);
       },
       "here", "NEWS.ANS", [] {}, false, false,
       "refused (SecondLink, EACCES): NEWS.ANS: " + secondLink("the current directory")},
      {"another account's FIFO",
       [&] {
         Fifo("THEIRS", NobodyId);
         EXPECT_GE(Reader("THEIRS"), 0);
       },
       ".", "THEIRS", [] {}, false, true,
       "refused (OthersFifo, EACCES): THEIRS: a FIFO that belongs to another account (nobody), not written"},
      // Refused as the walk saw it: no open releases a reader that waits in it.
      {"another account's FIFO, given to root after the walk",
       [&] { Fifo("GIVEN", NobodyId); }, ".", "GIVEN",
       [&] {
         EXPECT_EQ(lchown("GIVEN", 0, 0), 0);
         EXPECT_GE(Reader("GIVEN"), 0);
       },
       false, true, "refused (OthersFifo, EACCES): GIVEN: a FIFO that belongs to another account (nobody), not written"},
      {"root's FIFO, given to another account after the walk",
       [&] { Fifo("TAKEN"); }, ".", "TAKEN",
       [&] {
         EXPECT_EQ(lchown("TAKEN", NobodyId, NobodyId), 0);
         EXPECT_GE(Reader("TAKEN"), 0);
       },
       false, true, "refused (OthersFifo, EACCES): TAKEN: a FIFO that belongs to another account (nobody), not written"},
      {"root's FIFO, given to another account after the walk, no reader",
       [&] { Fifo("TAKEN2"); }, ".", "TAKEN2", [&] { EXPECT_EQ(lchown("TAKEN2", NobodyId, NobodyId), 0); }, false, true,
       "refused (OthersFifo, EACCES): TAKEN2: a FIFO that belongs to another account (nobody), not written"},
      // Waiting for a reader could be for ever.
      {"a FIFO with no reader", [&] { Fifo("EMPTY"); }, ".", "EMPTY", [] {}, false, true,
       "refused (NoReader, EACCES): EMPTY: a FIFO with no reader"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    c.Before();
    InDirectory from(dir_.Path + "/" + c.From);
    std::string directory = c.Path.find('/') == std::string::npos ? "." : c.Path.substr(0, c.Path.find('/'));
    WalkedPath walked;
    WalkResult walk = WalkHostPath(c.Path, walked);
    ASSERT_TRUE(walk == WalkResult::Found) << int(walk);
    c.AfterWalk();
    struct stat before = StatusOf(c.Path);
    std::vector<std::string> names = DirectoryNames(directory);
    WholeFileRules rules;
    rules.FilesOnly = c.FilesOnly;
    rules.TrustedDirectoryOnly = c.TrustedDirectoryOnly;
    WholeFile file;
    WholeFileOutcome outcome = StartWholeFile(walked, rules, file);
    CloseWalk(walked);
    EXPECT_EQ(Told(outcome), c.Told);
    EXPECT_EQ(file.Fd, -1);
    EXPECT_EQ(file.Directory, -1);
    EXPECT_EQ(Ends.FileArmed, 0);
    EXPECT_EQ(DirectoryNames(directory), names);
    struct stat after = StatusOf(c.Path);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_uid, before.st_uid);
  }
  EXPECT_EQ(ReadFile("TARGET"), "somebody's secret");
}

// A file that the run reads is never written over: not when its name is
// the one to write, nor through another name of it, nor when it is put
// under the name between the start and the finish, which then keeps it and
// removes the new file. A link put there is replaced itself, its file kept.
TEST_F(WholeFileTest, AnInputIsNeverWrittenOver) {
  const std::string input = "the list the run reads\r\n";
  struct Case {
    std::string What;
    std::function<void()> Before;  // sets up the name
    std::string Path;
    std::function<void()> BeforeFinish;
    std::string Started, Finished, Left;
  };
  const std::string words = ": is a file that this run reads, never written over";
  const std::vector<Case> cases = {
      {"the input's own name", [] {}, "QMDATA.DAT", [] {}, "refused (Input, EACCES): QMDATA.DAT" + words, "",
       input},
      {"another name of the input", [] { EXPECT_EQ(link("QMDATA.DAT", "ALIAS.DAT"), 0); }, "ALIAS.DAT", [] {},
       "refused (Input, EACCES): ALIAS.DAT" + words, "", input},
      {"the input renamed over the old file", [] { WriteFile("NEWS.ANS", Yesterday); }, "NEWS.ANS",
       [] { EXPECT_EQ(rename("QMDATA.DAT", "NEWS.ANS"), 0); }, "done", "refused (Input, EACCES): NEWS.ANS" + words, input},
      {"the input linked where nothing was", [] {}, "NEWS.ANS", [] { EXPECT_EQ(link("QMDATA.DAT", "NEWS.ANS"), 0); }, "done",
       "refused (Input, EACCES): NEWS.ANS" + words, input},
      {"a link to the input put there", [] { WriteFile("NEWS.ANS", Yesterday); }, "NEWS.ANS",
       [] {
         EXPECT_EQ(unlink("NEWS.ANS"), 0);
         EXPECT_EQ(symlink("QMDATA.DAT", "NEWS.ANS"), 0);
       },
       "done", "done", Today},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    WriteFile("QMDATA.DAT", input);
    FileIdentity read = IdentityOf("QMDATA.DAT");
    c.Before();
    WholeFileRules rules = DisplayRules();
    rules.Inputs = &read;
    rules.InputCount = 1;
    WholeFile file;
    std::string started = StartAt(c.Path, rules, file);
    EXPECT_EQ(started, c.Started);
    if (started == "done") {
      c.BeforeFinish();
      EXPECT_EQ(WriteAndFinish(file, Today), c.Finished);
    }
    EXPECT_EQ(Ends.FileArmed, 0);
    EXPECT_FALSE(LeavesTemporary(dir_.Path));
    EXPECT_EQ(ReadFile(c.Path), c.Left);
    EXPECT_EQ(SameFile(IdentityOf(c.Path), read), c.Left == input);
    EXPECT_TRUE(S_ISREG(StatusOf(c.Path).st_mode));
    // The input itself, wherever it is now, is as it was.
    for (const std::string& name : DirectoryNames(dir_.Path)) {
      if (SameFile(IdentityOf(name), read)) {
        EXPECT_EQ(ReadFile(name), input) << name;
      }
    }
    for (const std::string& name : DirectoryNames(dir_.Path)) unlink(name.c_str());
  }
}

// The system's refusal of a step: the old file as it was (never cut, as a
// fall back to writing in place would), nothing made, nothing armed.
TEST_F(WholeFileTest, AStartOrFinishThatFailsKeepsTheOldFile) {
  struct Case {
    std::string What;
    std::function<void()> Before;
    std::string Path;
    std::function<void()> AfterWalk;
    bool FilesOnly;
    std::string Told;
  };
  const std::vector<Case> cases = {
      {"the directory removed after the walk", [] { MakeDirs("gone"); }, "gone/NEWS.ANS",
       [] { EXPECT_EQ(rmdir("gone"), 0); }, true, "failed: ENOENT"},
      {"a directory in the name's place after the walk", [] {}, "DIR.ANS",
       [] { EXPECT_EQ(mkdir("DIR.ANS", 0755), 0); }, true, "failed: EISDIR"},
      {"a socket, where other kinds are written", [&] { Socket("SOCKET"); }, "SOCKET", [] {}, false,
       "failed: ENXIO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    c.Before();
    WalkedPath walked;
    WalkResult walk = WalkHostPath(c.Path, walked);
    ASSERT_TRUE(walk == WalkResult::Found || walk == WalkResult::Missing) << int(walk);
    c.AfterWalk();
    std::vector<std::string> names = DirectoryNames(dir_.Path);
    WholeFileRules rules;
    rules.FilesOnly = c.FilesOnly;
    WholeFile file;
    EXPECT_EQ(Told(StartWholeFile(walked, rules, file)), c.Told);
    CloseWalk(walked);
    EXPECT_EQ(file.Fd, -1);
    EXPECT_EQ(file.Directory, -1);
    EXPECT_EQ(Ends.FileArmed, 0);
    EXPECT_EQ(DirectoryNames(dir_.Path), names);
  }

  // No descriptor left for the temporary file: that failure, not a write
  // in place that would cut the old file first.
  WriteFile("NEWS.ANS", Yesterday);
  EXPECT_EQ(ChildAnswer(
                [] {
                  WalkedPath walked;
                  if (WalkHostPath("NEWS.ANS", walked) != WalkResult::Found) return std::string("<walk>");
                  int lowest = fcntl(walked.Directory, F_DUPFD_CLOEXEC, 0);
                  close(lowest);
                  rlimit limit{};
                  getrlimit(RLIMIT_NOFILE, &limit);
                  // The old file's open takes the last descriptor there is.
                  limit.rlim_cur = rlim_t(lowest) + 1;
                  if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return std::string("<limit>");
                  WholeFile file;
                  std::string told = Told(StartWholeFile(walked, DisplayRules(), file));
                  return told + ", " + Way(file) + (Ends.FileArmed ? ", armed" : "");
                },
                false),
            "failed: EMFILE, not started");
  EXPECT_EQ(ReadFile("NEWS.ANS"), Yesterday);
  EXPECT_FALSE(LeavesTemporary(dir_.Path));

  // A rename that the system refuses: the new file removed, the name's
  // holder kept.
  WholeFile file;
  ASSERT_EQ(StartAt("NEWS.ANS", DisplayRules(), file), "done");
  ASSERT_EQ(unlink("NEWS.ANS"), 0);
  MakeDirs("NEWS.ANS/full");
  EXPECT_EQ(WriteAndFinish(file, Today), "failed: EISDIR");
  EXPECT_EQ(Ends.FileArmed, 0);
  EXPECT_FALSE(LeavesTemporary(dir_.Path));
  EXPECT_EQ(DirectoryNames("NEWS.ANS"), std::vector<std::string>{"full"});
}

}  // namespace
