// greet on a real terminal: tmux runs it in a pane of a chosen size, then a
// shell, and the test reads the pane as a person would see it.
#include <gtest/gtest.h>

#include "greet_run.h"
#include "screen_support.h"

namespace {

struct Size {
  int Columns, Rows;
};

// A failing case names its size.
void PrintTo(const Size& s, std::ostream* os) { *os << s.Columns << "x" << s.Rows; }

class StatusWindowInTerminal : public ::testing::TestWithParam<Size> {};

TEST_P(StatusWindowInTerminal, StaysInPlaceWithThePromptBelow) {
  const Size size = GetParam();
  PaneRun run;
  run.Dir.WriteConfig();
  run.Dir.WriteColours();
  run.Dir.WriteUsers({"-", "Pat Sample|Lakeview|Ny|||0"});
  run.Start(size.Columns, size.Rows);
  ASSERT_TRUE(run.WaitForPrompt()) << CapturePane(run.Session);
  EXPECT_EQ(run.ExitCode(), "0");

  std::vector<std::string> pane = SplitLines(CapturePane(run.Session));
  std::vector<std::string> window = SplitLines(StatusWindowDump(
      {ProgressLine("Reading Configuration"), ProgressLine("Reading Colors", 53),
       ProgressLine("Reading BBS\\DATA\\ALLUSERS.DAT"), ProgressLine("Writing NEWUSERS.BBS")}));
  ASSERT_GE(pane.size(), window.size());
  for (std::size_t row = 0; row < window.size(); ++row)
    EXPECT_EQ(pane[row], window[row]) << "row " << row + 1;
  for (int row = static_cast<int>(window.size()); row < size.Rows - 1; ++row)
    EXPECT_EQ(pane[row], "") << "row " << row + 1;
  EXPECT_EQ(pane[size.Rows - 1].substr(0, 1), "$");
  EXPECT_EQ(PaneFormat(run.Session, "#{cursor_flag}"), "1");
  EXPECT_EQ(PaneFormat(run.Session, "#{cursor_y}"), std::to_string(size.Rows - 1));

  // Colours: black on light grey inside, a bright white border on light
  // grey, bright white titles on cyan.
  auto cells = ParsePane(CapturePane(run.Session, true));
  ASSERT_GT(cells.size(), 14u);
  ASSERT_GT(cells[4].size(), 65u);
  const PaneCell& corner = cells[4][10];
  EXPECT_EQ(corner.Glyph, "╓");
  EXPECT_EQ(corner.Foreground, 97);
  EXPECT_EQ(corner.Background, 47);
  const PaneCell& title = cells[4][19];
  EXPECT_EQ(title.Glyph, "G");
  EXPECT_EQ(title.Foreground, 97);
  EXPECT_EQ(title.Background, 46);
  const PaneCell& bottomTitle = cells[14][24];
  EXPECT_EQ(bottomTitle.Glyph, "5");
  EXPECT_EQ(bottomTitle.Background, 46);
  const PaneCell& text = cells[6][27];  // the R of "Reading Configuration"
  EXPECT_EQ(text.Glyph, "R");
  EXPECT_EQ(text.Foreground, 30);
  EXPECT_EQ(text.Background, 47);
  const PaneCell& outside = cells[6][5];  // the cleared screen around the window
  EXPECT_EQ(outside.Foreground, 37);
  EXPECT_EQ(outside.Background, 40);
}

INSTANTIATE_TEST_SUITE_P(Sizes, StatusWindowInTerminal,
                         ::testing::Values(Size{80, 25}, Size{120, 50}, Size{80, 50}),
                         [](const auto& info) {
                           return std::to_string(info.param.Columns) + "x" +
                                  std::to_string(info.param.Rows);
                         });

TEST(NarrowTerminal, WindowManagerRefusesTheStatusWindowAndReportsIt) {
  PaneRun run;
  run.Dir.WriteConfig();
  run.Dir.WriteColours();
  run.Start(40, 25);
  ASSERT_TRUE(run.WaitForPrompt()) << CapturePane(run.Session);
  EXPECT_EQ(run.ExitCode(), "1");  // the window manager's error number
  std::vector<std::string> pane = SplitLines(CapturePane(run.Session));
  ASSERT_EQ(pane.size(), 25u);
  EXPECT_EQ(pane[22], "VEVEDE unit run-time error 01");
  EXPECT_EQ(pane[23], "Invalid co-ordinates in DefineWindow");
  for (int row = 0; row < 22; ++row) EXPECT_EQ(pane[row], "") << "row " << row + 1;
  EXPECT_EQ(PaneFormat(run.Session, "#{cursor_flag}"), "1");
  // Nothing was read or written.
  EXPECT_FALSE(FileExists(run.Dir / "QMDATA.DAT"));
  EXPECT_EQ(run.Stderr(),
            "greet: the terminal is 40x25, too small for the status window, which needs at "
            "least 66x15: enlarge the terminal, or run greet off a terminal (its screen is then "
            "80x25); no bulletin was written\n");
}

}  // namespace

namespace {

TEST(RunTimeErrorInTerminal, ReportLineComesOnTheBottomRowUnderTheWindow) {
  PaneRun run;
  run.Dir.WriteConfig();
  run.Dir.WriteColours();  // no user database: 3 after the scan's progress line
  run.Start(80, 25);
  ASSERT_TRUE(run.WaitForPrompt()) << CapturePane(run.Session);
  EXPECT_EQ(run.ExitCode(), "3");
  std::vector<std::string> pane = SplitLines(CapturePane(run.Session));
  ASSERT_EQ(pane.size(), 25u);
  // The report's line end scrolls the screen up one row: the window now
  // starts on row 4 and the report stands on row 24, above the prompt.
  EXPECT_EQ(pane[3].substr(0, 13), std::string(10, ' ') + "╓");
  EXPECT_NE(pane[7].find("Reading BBS\\DATA\\ALLUSERS.DAT"), std::string::npos);
  EXPECT_EQ(pane[23].substr(0, 21), "Runtime error 003 at ");
  EXPECT_EQ(pane[23].size(), 31u);
  EXPECT_EQ(PaneFormat(run.Session, "#{cursor_flag}"), "1");
  EXPECT_EQ(run.Stderr(), "greet: " + run.Dir.Path +
                              "/bbs: no such directory (line 4 of GREET.CFG; run-time error 003); "
                              "no bulletin was written (" +
                              run.Dir.Path + "/NEWUSERS.BBS does not exist yet)\n");
}

}  // namespace
