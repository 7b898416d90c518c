// The sample-data tool: records of 733 bytes with the six fields at their
// offsets and zero bytes elsewhere.
#include <gtest/gtest.h>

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

}  // namespace
