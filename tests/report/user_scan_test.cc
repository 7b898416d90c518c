// The scan, end to end: QMDATA.DAT and the display file made from it, for
// the day window, the field choices and their fallbacks, and the record
// file's edge cases.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "greet_run.h"

namespace {


struct ScanCase {
  const char* Name;
  std::string Days, CallerChoice, OriginChoice;
  std::vector<std::string> Users;  // make_users lines; the first is record 0
  std::string ExpectedList;        // the whole of QMDATA.DAT
};

// A failing case names itself.
void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.Name; }

std::string Line(const std::string& caller, const std::string& origin, const std::string& date) {
  return PlainListLine(caller, origin, date);
}

const ScanCase ScanCases[] = {
    {"WorkedLine",
     "400",
     "1",
     "1",
     {"Sysop|Here|Xx|||0", "Pat Sample|Lakeview|Ny|||=45000"},
     Line("Pat Sample", "LAKEVIEW, NY", "03/17/23") + "\r\n" + ClosingLine(1, 400)},
    {"SevenDaysBackIsInEightIsOut",
     "7",
     "1",
     "1",
     {"-", "Seven|C|S|||7", "Eight|C|S|||8", "Today|C|S|||0", "Tomorrow|C|S|||-1", "Never|C|S|||=0",
      "Six|C|S|||6"},
     Line("Seven", "C, S", "03/03/24") + Line("Today", "C, S", "03/10/24") +
         Line("Six", "C, S", "03/04/24") + "\r\n" + ClosingLine(3, 7)},
    {"ZeroDaysIsTodayOnly",
     "0",
     "1",
     "1",
     {"-", "Today|C|S|||0", "Yesterday|C|S|||1"},
     Line("Today", "C, S", "03/10/24") + "\r\n" + ClosingLine(1, 0)},
    {"NegativeWindowSelectsNobody",
     "-5",
     "1",
     "1",
     {"-", "Today|C|S|||0"},
     "\r\n" + ClosingLine(0, -5)},
    {"WidestWindow",
     "32767",
     "1",
     "1",
     {"-", "Old|C|S|||32767", "Older|C|S|||32768", "Never|C|S|||=0"},
     Line("Old", "C, S", "06/24/34") + "\r\n" + ClosingLine(1, 32767)},
    // 70000 keeps its low 16 bits, 4464; $1E is 30.
    {"WindowOfSeventyThousandIs4464",
     "70000",
     "1",
     "1",
     {"-", "In|C|S|||4464", "Out|C|S|||4465"},
     Line("In", "C, S", "12/20/11") + "\r\n" + ClosingLine(1, 4464)},
    {"HexWindow",
     "$1E",
     "1",
     "1",
     {"-", "In|C|S|||30", "Out|C|S|||31"},
     Line("In", "C, S", "02/09/24") + "\r\n" + ClosingLine(1, 30)},
    {"RecordZeroIsNeverListed",
     "7",
     "1",
     "1",
     {"Zero|C|S|||0", "One|C|S|||0"},
     Line("One", "C, S", "03/10/24") + "\r\n" + ClosingLine(1, 7)},
    {"CallerChoiceTwoTakesTheHandle",
     "7",
     "2",
     "1",
     {"-", "Primary|C|S||Handle|0", "NoHandle|C|S|||0", "BlankHandle|C|S||   |0"},
     // An empty handle falls back to the primary name; a handle of blanks is
     // not empty, so its column is blank.
     Line("Handle", "C, S", "03/10/24") + Line("NoHandle", "C, S", "03/10/24") +
         Line("", "C, S", "03/10/24") + "\r\n" + ClosingLine(3, 7)},
    {"CallerChoiceTrailingBlankIsTrimmed",
     "7",
     "2 \t",
     "1",
     {"-", "Primary|C|S||Handle|0"},
     Line("Handle", "C, S", "03/10/24") + "\r\n" + ClosingLine(1, 7)},
    {"OtherCallerChoiceShowsPrimary",
     "7",
     "3",
     "1",
     {"-", "First|C|S||H1|0", "Second|C|S||H2|0"},
     Line("First", "C, S", "03/10/24") + Line("Second", "C, S", "03/10/24") + "\r\n" +
         ClosingLine(2, 7)},
    {"LeadingBlankMatchesNoChoice",
     "7",
     " 2",
     " 1",
     {"-", "First|C|S||H1|0"},
     Line("First", "", "03/10/24") + "\r\n" + ClosingLine(1, 7)},
    {"OriginChoiceTwoIsTakenAsStored",
     "7",
     "1",
     "2",
     {"-", "A|city|st|lower Town||0", "B|city|st|||0"},
     Line("A", "lower Town", "03/10/24") + Line("B", "", "03/10/24") + "\r\n" + ClosingLine(2, 7)},
    {"OriginChoiceOneWithEmptyParts",
     "7",
     "1",
     "1",
     {"-", "A|||||0"},
     Line("A", ",", "03/10/24") + "\r\n" + ClosingLine(1, 7)},
    {"OtherOriginChoiceIsBlank",
     "7",
     "1",
     "01",
     {"-", "A|city|st|other||0"},
     Line("A", "", "03/10/24") + "\r\n" + ClosingLine(1, 7)},
    {"ColumnsAreTrimmedCutAndPadded",
     "7",
     "1",
     "1",
     {"-", "  \\x09A caller name long 123|abcdefghijklmnopqrstuvwxyz1234|st|||0",
      "Tabbed\\x09 |\\x09lake\\x09|x|||0"},
     Line("A caller name long 12", "ABCDEFGHIJKLMNOPQRSTU", "03/10/24") +
         Line("Tabbed", "LAKE\t, X", "03/10/24") + "\r\n" + ClosingLine(2, 7)},
    // The join's blanks: the first part's lead, the second part's tail, or
    // with a second part of blanks the comma's space too.
    {"OriginJoinOfBlankParts",
     "7",
     "1",
     "1",
     {"-", "A|   |ny|||0", "B|lake |\\x09 |||0", "C|lake  |ny\\x09 |||0"},
     Line("A", ", NY", "03/10/24") + Line("B", "LAKE ,", "03/10/24") +
         Line("C", "LAKE  , NY", "03/10/24") + "\r\n" + ClosingLine(3, 7)},
    // Cut at 21 within the join, after the comma or its space; a CP437
    // letter keeps its case.
    {"OriginJoinCutAt21",
     "7",
     "1",
     "1",
     {"-", "A|abcdefghijklmnopqrs|tu|||0", "B|abcdefghijklmnopqrst|uv|||0",
      "C|abcdefghijklmnopqr|stu|||0", "D|m\\x81hlbach|st|||0"},
     Line("A", "ABCDEFGHIJKLMNOPQRS, ", "03/10/24") +
         Line("B", "ABCDEFGHIJKLMNOPQRST,", "03/10/24") +
         Line("C", "ABCDEFGHIJKLMNOPQR, S", "03/10/24") + Line("D", "M\x81HLBACH, ST", "03/10/24") +
         "\r\n" + ClosingLine(4, 7)},
};

class ScanTable : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanTable, ListAndDisplayFile) {
  const ScanCase& c = GetParam();
  RunDir dir;
  dir.Days = c.Days;
  dir.CallerChoice = c.CallerChoice;
  dir.OriginChoice = c.OriginChoice;
  dir.WriteConfig();
  dir.WriteColours();
  dir.WriteUsers(c.Users);
  RunResult r = RunGreet(dir.Path);
  EXPECT_EQ(r.ExitCode, 0) << r.Stdout << r.Stderr;
  EXPECT_EQ(dir.List(), c.ExpectedList);
  EXPECT_EQ(dir.Display(), DefaultDisplayFileFor(c.ExpectedList));
}

INSTANTIATE_TEST_SUITE_P(Cases, ScanTable, ::testing::ValuesIn(ScanCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Scan, WorkedListLineBytes) {
  RunDir dir;
  dir.Days = "400";
  dir.WriteConfig();
  dir.WriteColours();
  dir.WriteUsers({"-", "Pat Sample|Lakeview|Ny|||=45000"});
  ASSERT_EQ(RunGreet(dir.Path).ExitCode, 0);
  const std::string line =
      "  Pat Sample            From LAKEVIEW, NY          First Called on 03/17/23    \r\n";
  EXPECT_EQ(line.size(), 81u);
  EXPECT_EQ(dir.List(),
            line + "\r\n               There Have Been 1 New Callers In The Last 400 Days\r\n");
}

// The seven strings go in verbatim: trailing blanks, lower case and all.
TEST(Scan, ColourStringsInFrontOfTheirPieces) {
  RunDir dir;
  dir.Colours = {"@0E@  ", "@0b@", "@0A@ ", "[from]", "[first]", "[on]", "@0D@\t"};
  dir.WriteConfig();
  dir.WriteColours();
  dir.WriteUsers({"-", "Pat|Lakeview|Ny|||0"});
  ASSERT_EQ(RunGreet(dir.Path).ExitCode, 0);
  const std::string expected =
      "@0E@    Pat                  [from] From @0b@LAKEVIEW, NY         [first] First Called "
      "[on]on @0A@ 03/10/24    \r\n"
      "\r\n"
      "@0D@\t               There Have Been 1 New Callers In The Last 7 Days\r\n";
  EXPECT_EQ(dir.List(), expected);
  EXPECT_EQ(dir.Display(), DefaultDisplayFileFor(expected));
}

// A list line longer than 255 bytes is whole in QMDATA.DAT and cut to its
// first 255 bytes in the display file; the next line follows as usual.
TEST(Scan, OverLongListLineIsCutInTheDisplayFile) {
  RunDir dir;
  for (int i = 0; i < 7; ++i) dir.Colours[i] = "@" + std::to_string(i) + std::string(57, 'x') + "@";
  dir.WriteConfig();
  dir.WriteColours();
  dir.WriteUsers({"-", "Pat|Lakeview|Ny|||0"});
  ASSERT_EQ(RunGreet(dir.Path).ExitCode, 0);
  std::string list = dir.List();
  std::size_t firstEnd = list.find("\r\n");
  ASSERT_EQ(firstEnd, 79u + 6 * 60);
  std::string cut = list.substr(0, 255) + "\r\n" + list.substr(firstEnd + 2);
  EXPECT_EQ(dir.Display(), DefaultDisplayFileFor(cut));
}

// A 0x1A byte ends a text file: the display file's copy stops there.
TEST(Scan, CtrlZInANameEndsTheCopy) {
  RunDir dir;
  dir.WriteConfig();
  dir.WriteColours();
  dir.WriteUsers({"-", "First|C|S|||0", "Pa\\x1At|C|S|||0", "Third|C|S|||0"});
  ASSERT_EQ(RunGreet(dir.Path).ExitCode, 0);
  std::string list = Line("First", "C, S", "03/10/24") + Line("Pa\x1At", "C, S", "03/10/24") +
                     Line("Third", "C, S", "03/10/24") + "\r\n" + ClosingLine(3, 7);
  EXPECT_EQ(dir.List(), list);
  EXPECT_EQ(dir.Display(),
            DefaultDisplayFileFor(Line("First", "C, S", "03/10/24") + "  Pa\r\n"));
}

// Raw records, for length bytes that make_users would not write.
std::string Record(const std::vector<std::pair<int, std::string>>& fields, int day) {
  std::string r(733, '\0');
  for (const auto& [offset, bytes] : fields) r.replace(offset, bytes.size(), bytes);
  r[622] = static_cast<char>(day & 0xFF);
  r[623] = static_cast<char>(day >> 8);
  return r;
}

TEST(Scan, LengthBytesPastTheCapacities) {
  RunDir dir;
  dir.WriteConfig();
  dir.WriteColours();
  MakeDirs(dir / "BBS/DATA");
  // The origin parts' length bytes say 200 and 100: 30 and 15 characters are
  // used. The caller's says 255 and runs on into the bytes after it.
  std::string city = "\xC8" + std::string(30, 'c') + "\x64" + std::string(15, 's');
  std::string caller = "\xFF" + std::string(25, 'n');
  WriteFile(dir.UsersPath(),
            std::string(733, '\0') + Record({{303, city}, {4, caller}}, Today));
  RunResult r = RunGreet(dir.Path);
  ASSERT_EQ(r.ExitCode, 0) << r.Stdout;
  EXPECT_EQ(dir.List(), Line(std::string(21, 'n'), std::string(21, 'C'), "03/10/24") + "\r\n" +
                            ClosingLine(1, 7));
}

TEST(Scan, TrailingPartialRecordIsIgnored) {
  RunDir dir;
  dir.WriteConfig();
  dir.WriteColours();
  dir.WriteUsers({"-", "One|C|S|||0", "Two|C|S|||0"});
  std::string db = ReadFile(dir.UsersPath());
  // A partial record that would be selected if it were read.
  WriteFile(dir.UsersPath(), db + Record({{4, "\x04Part"}}, Today).substr(0, 700));
  ASSERT_EQ(RunGreet(dir.Path).ExitCode, 0);
  EXPECT_EQ(dir.List(), Line("One", "C, S", "03/10/24") + Line("Two", "C, S", "03/10/24") +
                            "\r\n" + ClosingLine(2, 7));
}

// Fewer than two whole records: nothing to examine, and not an error.
TEST(Scan, DatabaseWithoutARecordOne) {
  for (std::size_t bytes : {0u, 500u, 733u, 733u + 732u}) {
    SCOPED_TRACE(bytes);
    RunDir dir;
    dir.WriteConfig();
    dir.WriteColours();
    MakeDirs(dir / "BBS/DATA");
    WriteFile(dir.UsersPath(), (Record({{4, "\x03One"}}, Today) + Record({}, Today)).substr(0, bytes));
    RunResult r = RunGreet(dir.Path);
    EXPECT_EQ(r.ExitCode, 0) << r.Stdout;
    EXPECT_EQ(dir.List(), "\r\n" + ClosingLine(0, 7));
    EXPECT_EQ(dir.Display(), DefaultDisplayFileFor("\r\n" + ClosingLine(0, 7)));
  }
}

// More than 32,767 records: read to the last, counted without wrapping.
TEST(Scan, DatabaseBeyondSixteenBitRecordNumbers) {
  RunDir dir;
  dir.WriteConfig();
  dir.WriteColours();
  MakeDirs(dir / "BBS/DATA");
  const int records = 33000;
  std::string old = Record({{4, "\x03Old"}}, Today - 100);
  std::string db;
  db.reserve(records * 733);
  for (int i = 0; i < records - 1; ++i) db += (i < 32770 ? Record({{4, "\x01N"}}, Today) : old);
  db += Record({{4, "\x04Last"}}, Today);
  WriteFile(dir.UsersPath(), db);
  ASSERT_EQ(RunGreet(dir.Path).ExitCode, 0);
  std::string list = dir.List();
  const std::string lastLines =
      Line("Last", ",", "03/10/24") + "\r\n" + ClosingLine(32770, 7);
  ASSERT_GE(list.size(), lastLines.size());
  EXPECT_EQ(list.substr(list.size() - lastLines.size()), lastLines);
  EXPECT_EQ(list.size(), 32769u * 81 + lastLines.size());
}

// The database is read 64 KiB (89 records) at a time: new callers at the
// first and last records of each piece, and at the very last, are listed in
// order, and the old ones between them are not.
TEST(Scan, NewCallersAtTheEdgesOfEachRead) {
  RunDir dir;
  dir.WriteConfig();
  dir.WriteColours();
  MakeDirs(dir / "BBS/DATA");
  const int records = 300;
  const std::set<int> fresh = {1, 2, 89, 90, 178, 179, 267, 268, 299};
  std::string db = Record({{4, "\x05Sysop"}}, Today);
  std::string expected;
  for (int i = 1; i < records; ++i) {
    std::string name = "R" + std::to_string(i);
    bool isNew = fresh.count(i) != 0;
    db += Record({{4, std::string(1, char(name.size())) + name}}, isNew ? Today : Today - 100);
    if (isNew) expected += Line(name, ",", "03/10/24");
  }
  WriteFile(dir.UsersPath(), db);
  ASSERT_EQ(RunGreet(dir.Path).ExitCode, 0);
  EXPECT_EQ(dir.List(), expected + "\r\n" + ClosingLine(int(fresh.size()), 7));
}

TEST(Scan, MissingDatabaseOrDirectory) {
  struct Case {
    const char* Name;
    std::vector<std::string> Dirs;
    int Code;
  } cases[] = {{"no file", {"BBS/DATA"}, 2}, {"no DATA directory", {"BBS"}, 3}, {"no BBS directory", {}, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    RunDir dir;
    dir.WriteConfig();
    dir.WriteColours();
    for (const auto& d : c.Dirs) MakeDirs(dir / d);
    WriteFile(dir / "NEWUSERS.BBS", "yesterday's file");
    RunResult r = RunGreet(dir.Path);
    EXPECT_EQ(r.ExitCode, c.Code);
    EXPECT_EQ(dir.List(), "");
    EXPECT_EQ(dir.Display(), "yesterday's file");
    char expected[32];
    std::snprintf(expected, sizeof expected, "Runtime error %03d at ", c.Code);
    EXPECT_NE(r.Stdout.find(expected), std::string::npos) << r.Stdout;
  }
}

// A database that is a link to QMDATA.DAT before the run has made it: the
// database is opened before the list is made, so the run never reads its
// own list as callers (a bulletin of nobody). It is missing, as a link that
// leads nowhere is: 3, the empty list left, the old bulletin kept.
TEST(Scan, DatabaseLinkToTheListNotYetMadeIsMissing) {
  RunDir dir;
  dir.WriteConfig();
  dir.WriteColours();
  MakeDirs(dir / "BBS/DATA");
  ASSERT_EQ(symlink("../../QMDATA.DAT", dir.UsersPath().c_str()), 0);
  WriteFile(dir / "NEWUSERS.BBS", "yesterday's file");
  RunResult r = RunGreet(dir.Path);
  EXPECT_EQ(r.ExitCode, 3) << r.Stdout << r.Stderr;
  EXPECT_EQ(dir.List(), "");
  EXPECT_EQ(dir.Display(), "yesterday's file");
  EXPECT_NE(r.Stderr.find("/BBS/DATA/ALLUSERS.DAT: a symbolic link to '../../QMDATA.DAT', which "
                          "does not exist (line 4 of GREET.CFG; run-time error 003)"),
            std::string::npos)
      << r.Stderr;
}

// Directories and files of any case on disk; the configuration's names
// arrive upper-cased.
TEST(Scan, MixedCaseNamesOnDisk) {
  RunDir dir;
  dir.DisplayName = "out/newUsers.bbs";
  MakeDirs(dir / "out");
  WriteFile(dir / "out/NewUsers.Bbs", std::string(5000, 'o'));
  WriteFile(dir / "greet.cfg", ConfigLines({"", "New Callers", "", "c:bBs\\nODE1", dir.DisplayName, "7",
                                            "1", "1", "Welcome aboard"}));
  WriteFile(dir / "Colors.Cfg", ConfigLines(dir.Colours));
  MakeDirs(dir / "bbs/node1/Data");
  MakeUsers(dir / "bbs/node1/Data/allusers.dat", {"-", "Pat|C|S|||0"});
  WriteFile(dir / "qmdata.dat", "old list");
  RunResult r = RunGreet(dir.Path);
  ASSERT_EQ(r.ExitCode, 0) << r.Stdout;
  std::string list = Line("Pat", "C, S", "03/10/24") + "\r\n" + ClosingLine(1, 7);
  EXPECT_EQ(ReadFile(dir / "qmdata.dat"), list);
  EXPECT_FALSE(FileExists(dir / "QMDATA.DAT"));
  EXPECT_EQ(ReadFile(dir / "out/NewUsers.Bbs"), DefaultDisplayFileFor(list));
  EXPECT_FALSE(FileExists(dir / "out/NEWUSERS.BBS"));
}

// A BBS directory deep enough that the database's path passes 79 characters:
// the whole path is opened, and the progress line shows its first 54.
TEST(Scan, DeepBbsDirectory) {
  RunDir dir;
  dir.BbsDirectory = "SYSTEMS\\THE-QUIET-HARBOUR-BULLETIN-BOARD\\NODE-ONE-OF-FOUR-NODES\\";
  MakeDirs(dir / "SYSTEMS/THE-QUIET-HARBOUR-BULLETIN-BOARD/NODE-ONE-OF-FOUR-NODES/DATA");
  dir.WriteConfig();
  dir.WriteColours();
  MakeUsers(dir / "SYSTEMS/THE-QUIET-HARBOUR-BULLETIN-BOARD/NODE-ONE-OF-FOUR-NODES/DATA/ALLUSERS.DAT",
            {"-", "Pat|C|S|||0"});
  std::string path = dir.BbsDirectory + "DATA\\ALLUSERS.DAT";
  ASSERT_GT(path.size(), 79u);
  RunResult r = RunGreet(dir.Path);
  ASSERT_EQ(r.ExitCode, 0) << r.Stdout;
  EXPECT_EQ(dir.List(), Line("Pat", "C, S", "03/10/24") + "\r\n" + ClosingLine(1, 7));
  EXPECT_NE(r.Stdout.find("\xE2\x95\x91" + ("Reading " + path).substr(0, 54) + "\xE2\x95\x91"),
            std::string::npos)
      << r.Stdout;
}

// The database is only read: a file that this account may not write is fine.
TEST(Scan, ReadOnlyDatabase) {
  RunDir dir;
  dir.WriteConfig();
  dir.WriteColours();
  dir.WriteUsers({"-", "Pat|C|S|||0"});
  ASSERT_EQ(chmod(dir.UsersPath().c_str(), 0444), 0);
  // Root may write any file: greet runs as nobody, in a directory open to it.
  std::string why = WhyNoUnprivilegedChild();
  if (!why.empty()) GTEST_SKIP() << why;
  ASSERT_EQ(chmod(dir.Path.c_str(), 0777), 0);
  std::string before = ReadFile(dir.UsersPath());
  RunResult r = RunInDir(dir.Path, {GREET_BINARY}, true);
  ASSERT_EQ(r.ExitCode, 0) << r.Stdout << r.Stderr;
  EXPECT_EQ(dir.List(), Line("Pat", "C, S", "03/10/24") + "\r\n" + ClosingLine(1, 7));
  EXPECT_EQ(ReadFile(dir.UsersPath()), before);
}

}  // namespace
