// DOS paths resolved on a real tree whose names have mixed case.
#include "platform/dos/dos_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_files.h"
#include "tests/support/current_dir.h"
#include "tests/support/file_bytes.h"

namespace {

// Only the ASCII letters a to z change, whatever the locale: 'a' is 97 and becomes 65. Other bytes
// of the path pass through unchanged.
std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
  return s;
}

class DosPathTest : public testing::Test {
 protected:
  void SetUp() override {
    mkdir("Data", 0755);
    WriteFile("Data/AllUsers.dat", "users");
    WriteFile("qmdata.dat", "old list, longer than the new one");
    // Three spellings of one name: exact matches win, else the first in byte order.
    WriteFile("qm.dat", "lower");
    WriteFile("Qm.dat", "mixed");
    // In byte order upper case comes before lower case: QM.DAT, Qm.dat, qm.dat. A request for
    // qM.DaT matches none of them exactly and so gets QM.DAT. The three files need a
    // case-sensitive file system.
    WriteFile("QM.DAT", "upper");
    WriteFile("Plain.txt", "plain");
  }
  ScratchDir dir_;
};

// Resolving drops the drive letter, turns backslashes into slashes and gives each name its
// spelling on disk. Doubled separators collapse, but "." and ".." stay in the result, and a
// relative path stays relative.
TEST_F(DosPathTest, ExistingFiles) {
  struct Case { std::string dos; int code; std::string host; };
  const std::string root = dir_.Path;
  const Case cases[] = {
      {"DATA\\ALLUSERS.DAT", DosOk, "Data/AllUsers.dat"},
      {"data/allusers.dat", DosOk, "Data/AllUsers.dat"},
      {"C:DATA\\ALLUSERS.DAT", DosOk, "Data/AllUsers.dat"},
      {"DATA\\\\.\\ALLUSERS.DAT", DosOk, "Data/./AllUsers.dat"},
      {"DATA\\..\\DATA\\ALLUSERS.DAT", DosOk, "Data/../Data/AllUsers.dat"},
      {".\\QMDATA.DAT", DosOk, "./qmdata.dat"},
      {"Qm.dat", DosOk, "Qm.dat"},
      {"qm.dat", DosOk, "qm.dat"},
      {"QM.DAT", DosOk, "QM.DAT"},
      {"qM.DaT", DosOk, "QM.DAT"},
      // A configured BBS directory arrives upper-cased, with a drive and a backslash.
      {"C:" + Upper(root) + "\\DATA\\ALLUSERS.DAT", DosOk, root + "/Data/AllUsers.dat"},
      {"c:" + root + "/Data/AllUsers.dat", DosOk, root + "/Data/AllUsers.dat"},
      {"NOFILE.DAT", DosFileNotFound, ""},
      {"DATA\\NOFILE.DAT", DosFileNotFound, ""},
      {"NODIR\\ALLUSERS.DAT", DosPathNotFound, ""},
      {"PLAIN.TXT\\ALLUSERS.DAT", DosPathNotFound, ""},
      {"C:", DosAccessDenied, ""},
      {"\\", DosAccessDenied, ""},
      {"C:\\\\", DosAccessDenied, ""},
      {"", DosAccessDenied, ""},
  };
  for (const Case& c : cases) {
    std::string host;
    EXPECT_EQ(ResolveDosPath(c.dos, host).Code, c.code) << c.dos;
    if (c.code == DosOk) {
      EXPECT_EQ(host, c.host) << c.dos;
      // Each file made in SetUp has some content, so an empty read means that the resolved path
      // does not lead to the file.
      EXPECT_EQ(ReadFileOrEmpty(host).empty(), false) << c.dos;
    }
  }
}

// For a create, only the last name may be missing. The directories before it must exist and still
// take their spelling from the disk, so data\New.Txt becomes Data/New.Txt.
TEST_F(DosPathTest, FilesBeingCreated) {
  struct Case { std::string dos; int code; std::string host; };
  const Case cases[] = {
      {"NEWFILE.TXT", DosOk, "NEWFILE.TXT"},   // nothing matches: the name as written
      {"data\\New.Txt", DosOk, "Data/New.Txt"},
      {"QMDATA.DAT", DosOk, "qmdata.dat"},     // an existing file in another case
      {"NODIR\\NEWFILE.TXT", DosPathNotFound, ""},
      {"PLAIN.TXT\\NEWFILE.TXT", DosPathNotFound, ""},
      {"C:\\", DosAccessDenied, ""},
  };
  for (const Case& c : cases) {
    std::string host;
    EXPECT_EQ(ResolveDosPathForCreate(c.dos, host).Code, c.code) << c.dos;
    if (c.code == DosOk) {
      EXPECT_EQ(host, c.host) << c.dos;
    }
  }
}

TEST_F(DosPathTest, CreatingRewritesTheExistingLowerCaseFile) {
  int handle = -1;
  ASSERT_EQ(DosCreate("QMDATA.DAT", handle).Code, DosOk);
  ASSERT_EQ(DosWrite(handle, "new", 3).Code, DosOk);
  ASSERT_EQ(DosClose(handle).Code, DosOk);
  // The old content is longer than three bytes, so reading back exactly "new" also shows that the
  // create truncated the file.
  EXPECT_EQ(ReadFile("qmdata.dat"), "new");
  struct stat st;
  EXPECT_NE(stat("QMDATA.DAT", &st), 0);  // no second file beside it
}

TEST_F(DosPathTest, CreatingANewNameKeepsItsCase) {
  int handle = -1;
  ASSERT_EQ(DosCreate("DATA\\Report.Txt", handle).Code, DosOk);
  ASSERT_EQ(DosClose(handle).Code, DosOk);
  EXPECT_EQ(ReadFileOrEmpty("Data/Report.Txt"), "");
  struct stat st;
  // An empty read alone cannot tell an empty file from a missing one; stat shows that the file
  // exists under this exact spelling.
  EXPECT_EQ(stat("Data/Report.Txt", &st), 0);
}

TEST_F(DosPathTest, ANameEndsAtItsFirstNulByte) {
  std::string host;
  // The length is given because a plain C string would end at the NUL: 9 bytes of name, the NUL
  // and 4 more bytes make 14.
  EXPECT_EQ(ResolveDosPath(std::string("PLAIN.TXT\0.BAK", 14), host).Code, DosOk);
  EXPECT_EQ(host, "Plain.txt");
}

}  // namespace
