// The trust rules, on real links and directories and on ownership records,
// each asked as root and as another account (a child as nobody): the same
// file is another account's for one and its own for the other.
#include "platform/base/file_trust.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/platform/base/child_answer.h"
#include "tests/support/current_dir.h"
#include "tests/support/unprivileged.h"

namespace {

// An account that no passwd entry names, among ids that no test machine
// gives anyone; 0 when every one of them has an entry.
uid_t AccountWithoutEntry() {
  for (uid_t uid = 3999999; uid < 4000100; ++uid)
    if (!getpwuid(uid)) return uid;
  return 0;
}

// A verdict per case, "name: 0" or "name: 1" a line, so that a difference
// names the case and the account.
std::string Verdicts(const std::vector<std::string>& names, const std::function<bool(std::size_t)>& rule) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) text += names[i] + ": " + (rule(i) ? "1" : "0") + "\n";
  return text;
}

class FileTrustTest : public testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "the rules for another account need root to make its files";
    std::string why = WhyNoUnprivilegedChild();
    if (!why.empty()) GTEST_SKIP() << why;
    stranger_ = AccountWithoutEntry();
    ASSERT_NE(stranger_, 0u);
    // The child as nobody must reach what the test made.
    ASSERT_EQ(chmod(dir_.Path.c_str(), 0755), 0);
  }
  // A directory of the owner's with exactly that mode (no umask in the way).
  void Directory(const std::string& name, uid_t owner, mode_t mode) {
    ASSERT_EQ(mkdir(name.c_str(), 0700), 0) << name;
    ASSERT_EQ(chown(name.c_str(), owner, owner), 0) << name;
    ASSERT_EQ(chmod(name.c_str(), mode), 0) << name;
  }
  ScratchDir dir_;
  uid_t stranger_ = 0;
};

// Who may plant a name in a directory, and so whether root writes there:
// root's own with no write bit for group or others, and nothing else; any
// other account writes wherever the system lets it.
TEST_F(FileTrustTest, WhoMayWriteADirectoryAndWhetherRootWritesThere) {
  struct Case {
    std::string Name;
    uid_t Owner;
    mode_t Mode;
    bool OthersAsRoot, OthersAsNobody;
  };
  const std::vector<Case> cases = {
      {"root0755", 0, 0755, false, false},
      {"root2755", 0, 02755, false, false},  // a set-group-id directory is no write bit
      {"root0775", 0, 0775, true, true},
      {"root0757", 0, 0757, true, true},
      {"root1777", 0, 01777, true, true},  // sticky: a name of one's own may still be planted
      {"nobody0700", NobodyId, 0700, true, false},
      {"nobody0770", NobodyId, 0770, true, true},
      {"stranger0755", stranger_, 0755, true, true},
  };
  std::vector<std::string> names;
  for (const Case& c : cases) {
    Directory(c.Name, c.Owner, c.Mode);
    names.push_back(c.Name);
  }
  auto status = [&](std::size_t i) {
    struct stat st {};
    if (stat(cases[i].Name.c_str(), &st) != 0) st.st_mode = 0;
    return st;
  };
  auto others = [&](std::size_t i) { return OthersMayWrite(status(i)); };
  auto trusted = [&](std::size_t i) { return DirectoryTrusted(status(i)); };
  EXPECT_TRUE(DirectoriesChecked());
  EXPECT_EQ(Verdicts(names, others), Verdicts(names, [&](std::size_t i) { return cases[i].OthersAsRoot; }));
  EXPECT_EQ(Verdicts(names, trusted), Verdicts(names, [&](std::size_t i) { return !cases[i].OthersAsRoot; }));
  EXPECT_EQ(AnswerAsNobody([&] {
              return Verdicts(names, others) + Verdicts(names, trusted) +
                     (DirectoriesChecked() ? "checked" : "not checked");
            }),
            Verdicts(names, [&](std::size_t i) { return cases[i].OthersAsNobody; }) +
                Verdicts(names, [](std::size_t) { return true; }) + "not checked");
}

// A link is followed when root or the account that runs owns it: root's
// link for everyone, nobody's for nobody only, a stranger's for neither.
TEST_F(FileTrustTest, WhoseLinksAreFollowed) {
  struct Case {
    std::string Name;
    uid_t Owner;
    bool AsRoot, AsNobody;
  };
  const std::vector<Case> cases = {
      {"roots", 0, true, true},
      {"nobodys", NobodyId, false, true},
      {"strangers", stranger_, false, false},
  };
  std::vector<std::string> names;
  for (const Case& c : cases) {
    ASSERT_EQ(symlink("elsewhere", c.Name.c_str()), 0);
    ASSERT_EQ(lchown(c.Name.c_str(), c.Owner, c.Owner), 0);
    names.push_back(c.Name);
  }
  auto trusted = [&](std::size_t i) {
    struct stat st {};
    return lstat(cases[i].Name.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && LinkTrusted(st);
  };
  EXPECT_EQ(Verdicts(names, trusted), Verdicts(names, [&](std::size_t i) { return cases[i].AsRoot; }));
  EXPECT_EQ(AnswerAsNobody([&] { return Verdicts(names, trusted); }),
            Verdicts(names, [&](std::size_t i) { return cases[i].AsNobody; }));
}

// Fixed at the start, the account the rules trust stays the one the
// program started as, whatever the process becomes later; released, the
// rules ask the system again.
TEST_F(FileTrustTest, TheAccountFixedAtTheStartIsTheOneTrusted) {
  EXPECT_EQ(ChildAnswer(
                [] {
                  struct stat nobodys {};
                  nobodys.st_uid = NobodyId;
                  FixRunAccount();
                  if (!BecomeUnprivileged()) return std::string("<not nobody>");
                  std::string text = std::to_string(RunAccount()) + (LinkTrusted(nobodys) ? " 1" : " 0");
                  ReleaseRunAccount();
                  return text + " " + std::to_string(RunAccount()) + (LinkTrusted(nobodys) ? " 1" : " 0");
                },
                false),
            "0 0 65534 1");
}

// A settings file is obeyed when no other account can change it: as root,
// root's with no write bit for group or others; as another account, root's
// or its own, group-writable too, never writable by others.
TEST_F(FileTrustTest, WhoseSettingsAreObeyed) {
  struct Case {
    std::string Name;
    FileOwnership File;
    bool AsRoot, AsNobody;
  };
  const std::vector<Case> cases = {
      {"root 0644", {0, 0, 0644, 1}, true, true},
      {"root 0600", {0, 0, 0600, 1}, true, true},
      {"root 0664", {0, 0, 0664, 1}, false, true},
      {"root 0646", {0, 0, 0646, 1}, false, false},
      {"nobody 0644", {NobodyId, NobodyId, 0644, 1}, false, true},
      {"nobody 0664", {NobodyId, NobodyId, 0664, 1}, false, true},
      {"nobody 0666", {NobodyId, NobodyId, 0666, 1}, false, false},
      {"stranger 0644", {stranger_, stranger_, 0644, 1}, false, false},
  };
  std::vector<std::string> names;
  for (const Case& c : cases) names.push_back(c.Name);
  auto obeyed = [&](std::size_t i) { return SettingsTrusted(cases[i].File); };
  EXPECT_EQ(Verdicts(names, obeyed), Verdicts(names, [&](std::size_t i) { return cases[i].AsRoot; }));
  EXPECT_EQ(AnswerAsNobody([&] { return Verdicts(names, obeyed); }),
            Verdicts(names, [&](std::size_t i) { return cases[i].AsNobody; }));
}

struct SecondLinkCase {
  std::string Name;
  FileOwnership File;
  uid_t DirectoryOwner;
  mode_t DirectoryMode;
  bool Trusted;  // as root
};

struct stat DirectoryStatus(uid_t owner, mode_t mode) {
  struct stat st {};
  st.st_uid = owner;
  st.st_gid = owner;
  st.st_mode = S_IFDIR | mode;
  return st;
}

// The rule's verdict on each case, or (expected) the case's own.
std::string SecondLinkVerdicts(const std::vector<SecondLinkCase>& cases, bool expected = false) {
  std::vector<std::string> names;
  for (const SecondLinkCase& c : cases) names.push_back(c.Name);
  return Verdicts(names, [&](std::size_t i) {
    if (expected) return cases[i].Trusted;
    return SecondLinkTrusted(cases[i].File, DirectoryStatus(cases[i].DirectoryOwner, cases[i].DirectoryMode));
  });
}

// Read as root through a second hard link in a directory that another
// account may write, a file is one that account may have linked there:
// trusted when it is the directory owner's own or anybody may read it.
// Run as another account, the system's permissions are the whole rule.
TEST_F(FileTrustTest, WhichFilesASecondLinkMayLeadTo) {
  const std::vector<SecondLinkCase> cases = {
      {"one link in a stranger's directory", {0, 0, 0600, 1}, stranger_, 0777, true},
      {"two links where only root writes", {0, 0, 0600, 2}, 0, 0755, true},
      {"root's secret in nobody's directory", {0, 0, 0600, 2}, NobodyId, 0755, false},
      {"root's secret in a directory all may write", {0, 0, 0600, 2}, stranger_, 0777, false},
      {"a stranger's secret in nobody's directory", {stranger_, stranger_, 0640, 2}, NobodyId, 0755, false},
      {"nobody's own in nobody's directory", {NobodyId, NobodyId, 0600, 2}, NobodyId, 0755, true},
      {"root's, readable by all", {0, 0, 0604, 2}, NobodyId, 0755, true},
      {"root's, readable by its group only", {0, 0, 0640, 2}, NobodyId, 0755, false},
  };
  std::vector<SecondLinkCase> asNobody = cases;
  for (SecondLinkCase& c : asNobody) c.Trusted = true;
  EXPECT_EQ(SecondLinkVerdicts(cases), SecondLinkVerdicts(cases, true));
  EXPECT_EQ(AnswerAsNobody([&] { return SecondLinkVerdicts(cases); }), SecondLinkVerdicts(asNobody, true));
}

// In a directory of root's that its group (or others) may write, any
// member may have linked there any file of root's: being root's, the
// directory owner's own, does not make it safe.
TEST_F(FileTrustTest, RootsFilesThroughASecondLinkInRootsSharedDirectory) {
  const std::vector<SecondLinkCase> cases = {
      {"root's secret where root's group writes", {0, 0, 0600, 2}, 0, 0775, false},
      {"root's secret in root's sticky directory", {0, 0, 0600, 2}, 0, 01777, false},
  };
  EXPECT_EQ(SecondLinkVerdicts(cases), SecondLinkVerdicts(cases, true));
}

TEST_F(FileTrustTest, AccountsAndOwnershipInWords) {
  std::string stranger = std::to_string(stranger_);
  EXPECT_EQ(AccountName(0), "root");
  EXPECT_EQ(AccountName(NobodyId), "nobody");
  EXPECT_EQ(AccountName(stranger_), "uid " + stranger);
  struct Case {
    FileOwnership File;
    std::string Text;
  };
  const Case cases[] = {
      {{0, 0, 0644, 1}, "owner root, mode 0644"},
      {{NobodyId, 0, 0600, 2}, "owner nobody, mode 0600"},
      {{stranger_, stranger_, 04755, 1}, "owner uid " + stranger + ", mode 4755"},
      {{0, 0, 01777, 1}, "owner root, mode 1777"},
  };
  for (const Case& c : cases) EXPECT_EQ(OwnershipText(c.File), c.Text);
}

TEST_F(FileTrustTest, WhyADirectoryIsRefusedInWords) {
  const std::string advice =
      "; run as root, greet writes only into directories that no other account can write: run "
      "greet as the directory's account instead (User= in the systemd unit, the user field of "
      "the cron.d line), or start it in a run directory that account owns, which greet then runs as";
  EXPECT_EQ(UntrustedDirectoryWords(DirectoryStatus(NobodyId, 0755)),
            "another account can write this directory (owner nobody, mode 0755)" + advice);
  EXPECT_EQ(UntrustedDirectoryWords(DirectoryStatus(0, 01777)),
            "another account can write this directory (owner root, mode 1777)" + advice);
  EXPECT_EQ(UntrustedDirectoryWords(DirectoryStatus(stranger_, 0775)),
            "another account can write this directory (owner uid " + std::to_string(stranger_) +
                ", mode 0775)" + advice);
}

}  // namespace
