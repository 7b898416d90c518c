// The sample-data tool: records of 733 bytes with the six fields at their
// offsets and zero bytes elsewhere.
#include <gtest/gtest.h>

#include <filesystem>

#include "greet_run.h"

namespace {

std::string Field(const std::string& text) { return static_cast<char>(text.size()) + text; }

TEST(MakeUsers, FieldsAtTheirOffsets) {
  TempDir dir;
  MakeUsers(dir / "U.DAT", {"-", "Pat Sample|Lakeview|Ny|Alt \\| Town|Handle\\\\|7",
                            "# a comment", "", "Raw|\\x1A\\xB3|||", "Day|||||=45000", "Blank|||||"});
  std::string db = ReadFile(dir / "U.DAT");
  ASSERT_EQ(db.size(), 5u * 733);

  std::string expected(5 * 733, '\0');
  auto put = [&](int record, int offset, const std::string& bytes) {
    expected.replace(record * 733 + offset, bytes.size(), bytes);
  };
  auto day = [&](int record, int value) {
    put(record, 622, std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)});
  };
  put(1, 4, Field("Pat Sample"));
  put(1, 303, Field("Lakeview"));
  put(1, 334, Field("Ny"));
  put(1, 30, Field("Alt | Town"));
  put(1, 398, Field("Handle\\"));
  day(1, Today - 7);
  put(2, 4, Field("Raw"));
  put(2, 303, Field("\x1A\xB3"));
  day(2, Today);  // no first-call field: today
  put(3, 4, Field("Day"));
  day(3, 45000);
  put(4, 4, Field("Blank"));
  day(4, Today);  // an empty first-call field: today
  EXPECT_EQ(db, expected);
}

TEST(MakeUsers, RefusesWhatDoesNotFit) {
  TempDir dir;
  for (const std::string& line :
       {std::string(26, 'n'), "n|" + std::string(31, 'c'), "n||" + std::string(16, 's'),
       std::string("n|||||=65536"), std::string("n|||||x"), std::string("n|||||||"),
       std::string("n|||||-9223372036854775808")}) {
    SCOPED_TRACE(line);
    RunResult r = RunInDir(dir.Path, {MAKE_USERS_BINARY, "U.DAT", line});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_NE(r.Stderr.find("make_users: line 1: "), std::string::npos) << r.Stderr;
    EXPECT_FALSE(FileExists(dir / "U.DAT"));
  }
}

// Texts are UTF-8 and stored in code page 437, one byte a character (so a
// field's room counts those bytes); \xNN stays the byte NN.
TEST(MakeUsers, TextsAreStoredInCodePage437) {
  TempDir dir;
  std::string caller;
  for (int i = 0; i < 25; ++i) caller += "\xC3\xBC";  // 25 times u with diaeresis
  MakeUsers(dir / "U.DAT", {"-", "J\xC3\xBCrgen|K\xC3\xB6ln|\xE2\x96\x91|Stra\xC3\x9F" "e|Zo\\xE9\xC3\xA9|0",
                            caller + "|||||"});
  std::string db = ReadFile(dir / "U.DAT");
  ASSERT_EQ(db.size(), 3u * 733);
  auto field = [&](int record, int offset) {
    return db.substr(record * 733 + offset, 1 + static_cast<unsigned char>(db[record * 733 + offset]));
  };
  EXPECT_EQ(field(1, 4), Field("J\x81rgen"));
  EXPECT_EQ(field(1, 303), Field("K\x94ln"));
  EXPECT_EQ(field(1, 334), Field("\xB0"));
  EXPECT_EQ(field(1, 30), Field("Stra\xE1" "e"));
  EXPECT_EQ(field(1, 398), Field("Zo\xE9\x82"));
  EXPECT_EQ(field(2, 4), Field(std::string(25, '\x81')));
}

TEST(MakeUsers, RefusesTextThatIsNotUtf8OrHasNoCodePage437Byte) {
  struct Case { std::string line, message; };
  const Case cases[] = {
      {"Caf\xE9|C", "not valid UTF-8"},                      // Latin-1, not UTF-8
      {"n|\xC3", "not valid UTF-8"},                          // cut short
      {"n|\xC0\xAF", "not valid UTF-8"},                      // an overlong form
      {"n|\xED\xA0\x80", "not valid UTF-8"},                  // a surrogate
      {"# caf\xE9", "not valid UTF-8"},                       // comments are UTF-8 too
      {"n|5 \xE2\x82\xAC", "\"\xE2\x82\xAC\" (U+20AC) has no byte in code page 437"},
      {"n||||\xF0\x9F\x98\x80", "(U+1F600) has no byte in code page 437"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    RunResult r = RunInDir(dir.Path, {MAKE_USERS_BINARY, "U.DAT", "-", c.line});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_EQ(r.Stderr.rfind("make_users: line 2: ", 0), 0u) << r.Stderr;
    EXPECT_NE(r.Stderr.find(c.message), std::string::npos) << r.Stderr;
    EXPECT_FALSE(FileExists(dir / "U.DAT"));
  }
}

// --help prints the usage on standard output and writes no file; no FILE at
// all is a usage error.
TEST(MakeUsers, HelpAndUsage) {
  TempDir dir;
  for (const char* option : {"--help", "-h"}) {
    RunResult r = RunInDir(dir.Path, {MAKE_USERS_BINARY, option});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Stdout.rfind("Usage: make_users FILE [LINE...]\n", 0), 0u) << r.Stdout;
    EXPECT_NE(r.Stdout.find("caller|city|state|altorigin|handle|first-call"), std::string::npos);
    EXPECT_EQ(r.Stderr, "");
  }
  RunResult bare = RunInDir(dir.Path, {MAKE_USERS_BINARY});
  EXPECT_EQ(bare.ExitCode, 2);
  EXPECT_EQ(bare.Stderr.rfind("make_users: no FILE given\nUsage: make_users", 0), 0u);
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path));
}

// A file that cannot be made, or written to its end: one line in the
// form of the others, the system's words, and what was left.
TEST(MakeUsers, AFileThatCannotBeWrittenIsTold) {
  TempDir dir;
  RunResult missing = RunInDir(dir.Path, {MAKE_USERS_BINARY, "no/such/dir/U.DAT", "-"});
  EXPECT_EQ(missing.ExitCode, 1);
  EXPECT_EQ(missing.Stderr,
            "make_users: no/such/dir/U.DAT: No such file or directory; nothing was written\n");
  RunResult full = RunInDir(dir.Path, {MAKE_USERS_BINARY, "/dev/full", "-", "Pat|||||0"});
  EXPECT_EQ(full.ExitCode, 1);
  EXPECT_EQ(full.Stderr,
            "make_users: /dev/full: No space left on device; /dev/full is incomplete\n");
}

}  // namespace
