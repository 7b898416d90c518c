// The path walk on a real tree: names matched exactly or ignoring case,
// links followed only when root or the effective user owns them, and what
// the walk hands on (the directory's descriptor and the final name).
#include "platform/base/path_walk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/current_dir.h"
#include "tests/support/file_bytes.h"
#include "tests/support/unprivileged.h"

namespace {

// What the final name holds, read through the walked directory.
std::string ReadWalked(const WalkedPath& walked) {
  int fd = openat(walked.Directory, walked.Name.c_str(), O_RDONLY | O_NOFOLLOW);
  if (fd < 0) return "<cannot open>";
  char buffer[64];
  ssize_t n = read(fd, buffer, sizeof buffer);
  close(fd);
  return n < 0 ? "<cannot read>" : std::string(buffer, std::size_t(n));
}

void PlantLink(const std::string& text, const std::string& at, uid_t owner = geteuid()) {
  ASSERT_EQ(symlink(text.c_str(), at.c_str()), 0) << at;
  ASSERT_EQ(lchown(at.c_str(), owner, owner), 0) << at;
}

class PathWalkTest : public testing::Test {
 protected:
  void SetUp() override {
    MakeDirs("Bbs/Data");
    WriteFile("Bbs/Data/AllUsers.dat", "users");
    WriteFile("Plain.txt", "plain");
    WriteFile("qm.dat", "lower");
    WriteFile("QM.DAT", "upper");
    MakeDirs("elsewhere");
    WriteFile("elsewhere/secret", "secret");
    PlantLink("Bbs", "bbslink");
    PlantLink(dir_.Path + "/elsewhere", "absolute");
    PlantLink("Plain.txt", "final");
    PlantLink("gone.txt", "dangling");
    PlantLink("loop", "loop");
  }
  ScratchDir dir_;
};

TEST_F(PathWalkTest, WalksToTheFinalNameInItsDirectory) {
  struct Case {
    std::vector<std::string_view> Components;
    bool IgnoreCase;
    WalkResult Result;
    std::string Shown, Name, Contents;
    bool ThroughLink;
  };
  const Case cases[] = {
      {{"Bbs", "Data", "AllUsers.dat"}, false, WalkResult::Found, "Bbs/Data", "AllUsers.dat", "users", false},
      {{"BBS", "DATA", "ALLUSERS.DAT"}, true, WalkResult::Found, "Bbs/Data", "AllUsers.dat", "users", false},
      {{"BBS", "DATA", "ALLUSERS.DAT"}, false, WalkResult::DirectoryMissing, "", "", "", false},
      // An exact match wins; else the first in byte order.
      {{"QM.DAT"}, true, WalkResult::Found, "", "QM.DAT", "upper", false},
      {{"Qm.Dat"}, true, WalkResult::Found, "", "QM.DAT", "upper", false},
      {{"qm.dat"}, true, WalkResult::Found, "", "qm.dat", "lower", false},
      {{"Bbs", ".", "Data", "..", "Data", "AllUsers.dat"}, false, WalkResult::Found,
       "Bbs/./Data/../Data", "AllUsers.dat", "users", false},
      {{"Bbs", "Data", "NoSuch.dat"}, true, WalkResult::Missing, "Bbs/Data", "NoSuch.dat", "<cannot open>", false},
      {{"NoDir", "AllUsers.dat"}, true, WalkResult::DirectoryMissing, "", "", "", false},
      {{"Plain.txt", "AllUsers.dat"}, true, WalkResult::DirectoryMissing, "", "", "", false},
      // Links of the effective user's own are followed, on the way and at the end.
      {{"BBSLINK", "DATA", "ALLUSERS.DAT"}, true, WalkResult::Found, "Bbs/Data", "AllUsers.dat", "users", true},
      {{"absolute", "secret"}, false, WalkResult::Found, dir_.Path + "/elsewhere", "secret", "secret", true},
      {{"final"}, false, WalkResult::Found, "", "Plain.txt", "plain", true},
      // A dangling link names where a create would make its file.
      {{"dangling"}, false, WalkResult::Missing, "", "gone.txt", "<cannot open>", true},
      {{"loop"}, false, WalkResult::Failed, "", "", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Components.back()) + (c.IgnoreCase ? " ignoring case" : ""));
    WalkedPath walked;
    WalkResult result = WalkPath(c.Components, c.IgnoreCase ? WalkIgnoreCase : WalkNoFlags, walked);
    EXPECT_EQ(int(result), int(c.Result));
    if (result == WalkResult::Found || result == WalkResult::Missing) {
      EXPECT_GE(walked.Directory, 0);
      EXPECT_EQ(walked.Shown, c.Shown);
      EXPECT_EQ(walked.Name, c.Name);
      EXPECT_EQ(ReadWalked(walked), c.Contents);
      EXPECT_EQ(walked.ThroughLink, c.ThroughLink);
    } else {
      EXPECT_EQ(walked.Directory, -1);
    }
    CloseWalk(walked);
  }
}

// A final open asked for is the walk's last look when it succeeds; a link
// is looked at as a link first (then what it names is opened), and a name
// matched ignoring case or a missing one goes the walk's usual way, for the
// caller to open.
TEST_F(PathWalkTest, TheFinalOpenIsTheLastLookWhenItSucceeds) {
  struct Case {
    std::vector<std::string_view> Components;
    WalkResult Result;
    std::string Name, Contents;
    bool Opened, IgnoringCase;
  };
  const Case cases[] = {
      {{"Bbs", ".", "Data", "AllUsers.dat"}, WalkResult::Found, "AllUsers.dat", "users", true, false},
      {{"final"}, WalkResult::Found, "Plain.txt", "plain", true, false},
      {{"Qm.Dat"}, WalkResult::Found, "QM.DAT", "upper", false, true},
      {{"Bbs", "NoSuch.dat"}, WalkResult::Missing, "NoSuch.dat", "<cannot open>", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Components.back()));
    WalkedPath walked;
    EXPECT_EQ(int(WalkPath(c.Components, WalkIgnoreCase, walked, O_RDONLY)), int(c.Result));
    EXPECT_EQ(walked.Name, c.Name);
    EXPECT_EQ(ReadWalked(walked), c.Contents);
    EXPECT_EQ(walked.Opened >= 0, c.Opened);
    EXPECT_EQ(walked.FinalIgnoringCase, c.IgnoringCase);
    if (c.Result == WalkResult::Found) {
      // The status is the file's, however it was found.
      struct stat st;
      ASSERT_EQ(fstatat(walked.Directory, walked.Name.c_str(), &st, 0), 0);
      EXPECT_EQ(walked.Status.st_ino, st.st_ino);
    }
    if (walked.Opened >= 0) {
      char buffer[8];
      EXPECT_EQ(read(walked.Opened, buffer, sizeof buffer), 5);
    }
    CloseWalk(walked);
    EXPECT_EQ(walked.Opened, -1);
  }
}

// Fixed, the run directory is where every relative walk starts, wherever
// the process has gone since, and no walk closes it; released, the current
// directory is again.
TEST_F(PathWalkTest, RelativeWalksStartFromTheFixedRunDirectory) {
  FixRunDirectory();
  {
    InDirectory away(dir_.Path + "/elsewhere");
    for (int i = 0; i < 2; ++i) {
      WalkedPath walked;
      ASSERT_EQ(int(WalkPath({"Plain.txt"}, WalkNoFlags, walked)), int(WalkResult::Found));
      EXPECT_EQ(ReadWalked(walked), "plain");
      CloseWalk(walked);
    }
    ReleaseRunDirectory();
    WalkedPath walked;
    ASSERT_EQ(int(WalkPath({"secret"}, WalkNoFlags, walked)), int(WalkResult::Found));
    EXPECT_EQ(ReadWalked(walked), "secret");
    CloseWalk(walked);
  }
}

TEST_F(PathWalkTest, AFinalLinkCanBeKeptAsALink) {
  WalkedPath walked;
  ASSERT_EQ(int(WalkPath({"final"}, WalkNoFollowFinal, walked)), int(WalkResult::Found));
  EXPECT_EQ(walked.Name, "final");
  // Opened as the caller opens it, without following: refused.
  EXPECT_EQ(ReadWalked(walked), "<cannot open>");
  CloseWalk(walked);
}

TEST_F(PathWalkTest, HostPathsFromTheRootAndFromHere) {
  WalkedPath walked;
  ASSERT_EQ(int(WalkHostPath(dir_.Path + "//Bbs/Data/AllUsers.dat", walked)), int(WalkResult::Found));
  EXPECT_EQ(ShownPath(walked), dir_.Path + "/Bbs/Data/AllUsers.dat");
  CloseWalk(walked);
  ASSERT_EQ(int(WalkHostPath("bbslink/Data/AllUsers.dat", walked)), int(WalkResult::Found));
  EXPECT_EQ(ReadWalked(walked), "users");
  CloseWalk(walked);
  EXPECT_EQ(int(WalkHostPath("bbslink/data/allusers.dat", walked)), int(WalkResult::DirectoryMissing));
}

// Another account's link is refused wherever it stands, even to a file the
// walk could reach by its own name.
TEST_F(PathWalkTest, AnotherAccountsLinkIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a link to another account";
  PlantLink("Bbs", "theirs", NobodyId);
  PlantLink("Plain.txt", "theirfinal", NobodyId);
  PlantLink("theirfinal", "mine");
  for (std::vector<std::string_view> components :
       {std::vector<std::string_view>{"theirs", "Data", "AllUsers.dat"}, {"THEIRS", "DATA", "ALLUSERS.DAT"},
        {"theirfinal"}, {"mine"}}) {
    SCOPED_TRACE(std::string(components.front()));
    WalkedPath walked;
    EXPECT_EQ(int(WalkPath(components, WalkIgnoreCase, walked)), int(WalkResult::LinkRefused));
    EXPECT_EQ(walked.Directory, -1);
  }
  // Kept as a link, it is only named: the caller's O_NOFOLLOW open refuses it.
  WalkedPath walked;
  EXPECT_EQ(int(WalkPath({"theirfinal"}, WalkNoFollowFinal, walked)), int(WalkResult::Found));
  CloseWalk(walked);
}

}  // namespace
