// COLORS.CFG: seven lines taken as they stand, and the whole-screen report.
#include <gtest/gtest.h>

#include "greet_run.h"
#include "report/report.h"

namespace {

// Tests COLORS.CFG at two levels. The table gives file contents to ReadColours inside the test
// process and compares the seven strings it leaves in the global Report; the other tests run the
// whole program and look at its list, exit code and screen. A short file is no error: the strings
// it lacks are empty.
struct ColourCase {
  const char* Name;
  std::string File;
  std::vector<std::string> Expected;  // the seven fields
};

// A failing case names itself.
void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.Name; }

// The 45 characters beyond 255 are dropped, not carried over, since "next" is still the second
// field. A lone CR ends a line as well: "c\rd" gives two fields. The literal after \x1A is split
// because 'c' is a hex digit and would be read as part of the escape.
const ColourCase ColourCases[] = {
    {"TakenAsTheyStand", ConfigLines({"@0E@  ", "@0b@", "\tx", "", " lead", "@1F@\t", "sum"}),
     {"@0E@  ", "@0b@", "\tx", "", " lead", "@1F@\t", "sum"}},
    {"ThreeLines", "a\r\nb\r\nc\r\n", {"a", "b", "c", "", "", "", ""}},
    {"EighthLineNotRead", ConfigLines({"1", "2", "3", "4", "5", "6", "7", "8", "9"}),
     {"1", "2", "3", "4", "5", "6", "7"}},
    {"LongLineIsCut", ConfigLines({std::string(300, 'c'), "next"}),
     {std::string(255, 'c'), "next", "", "", "", "", ""}},
    {"LastLineWithoutLineEnd", "a\r\nb", {"a", "b", "", "", "", "", ""}},
    // Edited on Linux: LF line ends, alone or mixed, read as CR LF.
    {"LineFeedsOnly", "@0E@  \nb\nc\n", {"@0E@  ", "b", "c", "", "", "", ""}},
    {"MixedLineEnds", "a\r\nb\nc\rd\r\n\ne\n\r\n", {"a", "b", "c", "d", "", "e", ""}},
    {"CtrlZEndsTheFile", "a\r\nb\x1A" "c\r\nd\r\n", {"a", "b", "", "", "", "", ""}},
};

class ColourTable : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourTable, Fields) {
  const ColourCase& c = GetParam();
  TempDir dir;
  // ReadColours opens the file by its bare name, so the test has to be in the temporary directory
  // both when it writes the file and when it reads it.
  InDirectory in(dir.Path);
  WriteFile("COLORS.CFG", c.File);
  ASSERT_EQ(RunStage(ReadColours), 0);
  // Listed in the order of the file's lines, so that each field can be compared with the line of
  // the same number.
  std::vector<std::string> got = {
      Report.Colours.CallerColour.Str(),          Report.Colours.OriginColour.Str(),
      Report.Colours.DateColour.Str(),            Report.Colours.FromLabelColour.Str(),
      Report.Colours.FirstCalledLabelColour.Str(), Report.Colours.OnLabelColour.Str(),
      Report.Colours.SummaryColour.Str()};
  EXPECT_EQ(got, c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ColourTable, ::testing::ValuesIn(ColourCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Three lines: the list lines carry only the first three strings.
TEST(Colours, ShortFileEndToEnd) {
  RunDir dir;
  dir.WriteConfig();
  WriteFile(dir / "COLORS.CFG", "[c]\r\n[o]\r\n[d]\r\n");
  dir.WriteUsers({"-", "Pat|C|S|||0"});
  ASSERT_EQ(RunGreet(dir.Path).ExitCode, 0);
  // The labels "From" and "First Called on" have nothing in front of them, as their strings come
  // from lines the file does not have.
  EXPECT_EQ(dir.List(),
            "[c]  Pat                   From [o]C, S                  First Called on [d]03/10/24"
            "    \r\n\r\n" +
                ClosingLine(1, 7));
}

// A missing file and a directory of that name show the same report and differ in exit code. The
// prefix compared is three line ends and the 22 characters of the first report line, its own line
// end included.
TEST(Colours, MissingFileReport) {
  for (bool asDirectory : {false, true}) {
    SCOPED_TRACE(asDirectory);
    RunDir dir;
    dir.WriteConfig();
    if (asDirectory) MakeDirs(dir / "COLORS.CFG");
    dir.WriteUsers({"-", "Pat|C|S|||0"});
    WriteFile(dir / "NEWUSERS.BBS", "old display file");
    RunResult r = RunGreet(dir.Path);
    EXPECT_EQ(r.ExitCode, asDirectory ? 5 : 2);
    // The screen was cleared: rows 1 to 3 blank, the report from row 4.
    EXPECT_EQ(r.Stdout.substr(0, 3 + 22), "\n\n\nCOLORS.CFG NOT FOUND!\n") << r.Stdout;
    EXPECT_NE(r.Stdout.find("\n\nPlease make sure that GREET.EXE & your COLORS.CFG are in\n"
                            "the same directory, and change to that directory before\n"
                            "running GREET.EXE\n"),
              std::string::npos)
        << r.Stdout;
    // An ordinary run's screen shows this line, so its absence confirms that the report replaced
    // the whole picture.
    EXPECT_EQ(r.Stdout.find("Reading Configuration"), std::string::npos);
    EXPECT_EQ(r.Stdout.find("Runtime error"), std::string::npos);
    // The run ends before the list is created, and the old display file keeps its contents.
    EXPECT_FALSE(FileExists(dir / "QMDATA.DAT"));
    EXPECT_EQ(dir.Display(), "old display file");
  }
}

}  // namespace
