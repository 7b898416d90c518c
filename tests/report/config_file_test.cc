// GREET.CFG: the nine lines and their normalisations, the number on line 6,
// and the missing-file report.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "greet_run.h"
#include "report/report.h"
#include "tests/support/screen_cells.h"

namespace {

struct ConfigCase {
  const char* Name;
  std::string File;
  std::string Title1, BbsDirectory, DisplayName;
  int Days;
  std::string CallerChoice, OriginChoice, Title2;
};

// A failing case names itself.
void PrintTo(const ConfigCase& c, std::ostream* os) { *os << c.Name; }


const ConfigCase ConfigCases[] = {
    {"EmptyFile", "", "", "\\", "", 0, "", "", Blank73},
    {"FourLines", "one\r\ntwo\r\nthree\r\nfour\r\n", "two", "FOUR\\", "", 0, "", "", Blank73},
    {"Normalised",
     ConfigLines({"sysop", "Title One \t", "board", "c:\\bbs  ", "newusers.bbs \t", "30", "2 ",
                  "1\t", "  ab  "}),
     "Title One", "C:\\BBS\\", "NEWUSERS.BBS", 30, "2", "1",
     std::string(35, ' ') + "ab" + std::string(36, ' ')},
    {"BackslashNotDoubled", ConfigLines({"", "", "", "C:\\BBS\\", "", "1", "", "", ""}), "",
     "C:\\BBS\\", "", 1, "", "", Blank73},
    {"LeadingBlanksKept", ConfigLines({"", "  t", "", "  bbs", "  x.bbs", "1", " 1", " 2", ""}),
     "  t", "  BBS\\", "  X.BBS", 1, " 1", " 2", Blank73},
    // Only the ASCII letters change case.
    {"UpperTextIsAsciiOnly", ConfigLines({"", "", "", "b\x84s", "\x81" "ber.bbs", "1", "", "", ""}),
     "", "B\x84S\\", "\x81" "BER.BBS", 1, "", "", Blank73},
    {"NumberFollowedByText", ConfigLines({"", "", "", "", "", "30 days back", "1", "2", "t"}), "",
     "\\", "", 30, "1", "2", Centred("t", 73)},
    {"NegativeNumber", ConfigLines({"", "", "", "", "", "-5", "", "", ""}), "", "\\", "", -5, "",
     "", Blank73},
    {"HexNumber", ConfigLines({"", "", "", "", "", "$1E", "", "", ""}), "", "\\", "", 30, "", "",
     Blank73},
    {"LowSixteenBits", ConfigLines({"", "", "", "", "", "70000", "", "", ""}), "", "\\", "", 4464,
     "", "", Blank73},
    {"SixtyFiveThousandFiveHundredThirtySixIsZero",
     ConfigLines({"", "", "", "", "", "65536", "", "", ""}), "", "\\", "", 0, "", "", Blank73},
    {"ThirtyTwoThousandSevenHundredSixtyEightIsNegative",
     ConfigLines({"", "", "", "", "", "32768", "", "", ""}), "", "\\", "", -32768, "", "", Blank73},
    // A file that ends on line 6 before its line end gives 0.
    {"LineSixBlanksToTheEnd", "1\r\n2\r\n3\r\n4\r\n5\r\n  \t", "2", "4\\", "5", 0, "", "",
     Blank73},
    {"LongLineTwo", ConfigLines({"", std::string(300, 'x'), "", "bbs", "", "3", "", "", ""}),
     std::string(255, 'x'), "BBS\\", "", 3, "", "", Blank73},
    {"LongLineNine", ConfigLines({"", "", "", "", "", "3", "", "", "  " + std::string(80, 'n')}),
     "", "\\", "", 3, "", "", std::string(73, 'n')},
    // Edited on Linux: LF line ends, alone or mixed with CR LF and CR, read as CR LF.
    {"LineFeedsOnly", "one\ntwo\nthree\nc:\\bbs\nx.bbs\n7\n1\n1\ntitle\nextra\n", "two",
     "C:\\BBS\\", "X.BBS", 7, "1", "1", Centred("title", 73)},
    {"MixedLineEnds", "one\r\ntwo\nthree\rc:\\bbs\r\nx.bbs\n7 days\r1\n1\r\ntitle", "two",
     "C:\\BBS\\", "X.BBS", 7, "1", "1", Centred("title", 73)},
    {"CtrlZEndsTheFile", "sysop\r\ntitle\r\n\x1A" "board\r\nbbs\r\nx.bbs\r\n7\r\n1\r\n1\r\nt\r\n",
     "title", "\\", "", 0, "", "", Blank73},
};

class ConfigTable : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(ConfigTable, Values) {
  const ConfigCase& c = GetParam();
  TempDir dir;
  InDirectory in(dir.Path);
  WriteFile("GREET.CFG", c.File);
  ASSERT_EQ(RunStage(ReadConfiguration), 0);
  EXPECT_EQ(Report.Config.HeaderTitle1.Str(), c.Title1);
  EXPECT_EQ(Report.Config.BbsDirectory.Str(), c.BbsDirectory);
  EXPECT_EQ(Report.Config.DisplayFileName.Str(), c.DisplayName);
  EXPECT_EQ(Report.Config.DaysWindow, c.Days);
  EXPECT_EQ(Report.Config.CallerFieldChoice.Str(), c.CallerChoice);
  EXPECT_EQ(Report.Config.OriginFieldChoice.Str(), c.OriginChoice);
  EXPECT_EQ(Report.Config.HeaderTitle2.Str(), c.Title2);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConfigTable, ::testing::ValuesIn(ConfigCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Not a number, or no number on the line at all (the next line's is not
// taken instead).
TEST(Config, LineSixNotANumberIs106) {
  for (const char* line : {"30days", "abc", "+", "$", "$80000000", "3000000000", "", "  \t",
                           "\x01\x02"}) {
    SCOPED_TRACE(line);
    TempDir dir;
    InDirectory in(dir.Path);
    WriteFile("GREET.CFG", ConfigLines({"", "", "", "", "", line, "14", "2", "1"}));
    EXPECT_EQ(RunStage(ReadConfiguration), 106);
  }
}

// End to end: a bad number leaves QMDATA.DAT and the display file alone.
TEST(Config, BadNumberTouchesNoOutput) {
  RunDir dir;
  dir.Days = "30abc";
  dir.WriteConfig();
  dir.WriteColours();
  dir.WriteUsers({"-", "Pat|C|S|||0"});
  WriteFile(dir / "NEWUSERS.BBS", "old display file");
  RunResult r = RunGreet(dir.Path);
  EXPECT_EQ(r.ExitCode, 106);
  EXPECT_NE(r.Stdout.find("Runtime error 106 at "), std::string::npos) << r.Stdout;
  EXPECT_FALSE(FileExists(dir / "QMDATA.DAT"));
  EXPECT_EQ(dir.Display(), "old display file");
}

// The report, a pause that a script can rely on, the code of the failed test
// (2 missing, 5 a directory), and no file touched.
TEST(Config, MissingFileReport) {
  for (bool asDirectory : {false, true}) {
    SCOPED_TRACE(asDirectory);
    RunDir dir;
    if (asDirectory) MakeDirs(dir / "GREET.CFG");
    dir.WriteColours();
    dir.WriteUsers({"-", "Pat|C|S|||0"});
    RunResult r = RunGreet(dir.Path);
    EXPECT_EQ(r.ExitCode, asDirectory ? 5 : 2);
    EXPECT_NE(r.Stdout.find("GREET.CFG not found in current directory!"), std::string::npos)
        << r.Stdout;
    EXPECT_NE(r.Stdout.find("Please run VOVERUDA.EXE to create the GREET.CFG file fir"),
              std::string::npos);
    EXPECT_EQ(r.Stdout.find("Runtime error"), std::string::npos);
    std::size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path)) {
      (void)e;
      ++entries;
    }
    EXPECT_EQ(entries, asDirectory ? 3u : 2u);  // COLORS.CFG, BBS (and the directory)
  }
}

// Every descriptor below a lowered limit taken, for the life of the object.
struct NoHandleLeft {
  rlimit Saved{};
  std::vector<int> Taken;
  NoHandleLeft() {
    getrlimit(RLIMIT_NOFILE, &Saved);
    rlimit low = Saved;
    if (low.rlim_cur > 256) low.rlim_cur = 256;
    setrlimit(RLIMIT_NOFILE, &low);
    for (int fd; (fd = open("/dev/null", O_RDONLY)) >= 0;) Taken.push_back(fd);
  }
  ~NoHandleLeft() {
    for (int fd : Taken) close(fd);
    setrlimit(RLIMIT_NOFILE, &Saved);
  }
};

struct RefusalCase {
  const char* Name;
  void (*Prepare)();  // in the run directory
  bool UseUpHandles;
  int ExitCode;
};

// The existence tests that a run of the binary cannot show so directly: a
// link that leads nowhere or round in a loop (3), and no handle left (4),
// which the loader too would need.
const RefusalCase RefusalCases[] = {
    {"DanglingLink", [] { ASSERT_EQ(symlink("NOWHERE/GREET.CFG", "GREET.CFG"), 0); }, false, 3},
    {"LinkLoop", [] { ASSERT_EQ(symlink("GREET.CFG", "GREET.CFG"), 0); }, false, 3},
    {"NoHandleLeft", [] { WriteFile("GREET.CFG", ConfigLines({"", "", "", "", "", "7"})); }, true,
     4},
};

class SettingsFileRefused : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(SettingsFileRefused, ReportThenTheCodeOfTheRefusal) {
  const RefusalCase& c = GetParam();
  TempDir dir;
  InDirectory in(dir.Path);
  c.Prepare();
  std::optional<NoHandleLeft> full;
  if (c.UseUpHandles) full.emplace();
  int code = RunStage(ReadConfiguration);
  full.reset();  // the handles back before anything is checked
  EXPECT_EQ(code, c.ExitCode);
  EXPECT_EQ(RowText(5), "GREET.CFG not found in current directory!");
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsFileRefused, ::testing::ValuesIn(RefusalCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
