// What greet leaves on the screen, off a terminal: the screen dump that ends
// every run, compared byte for byte.
#include <gtest/gtest.h>

#include <regex>

#include "greet_run.h"
#include "screen_support.h"

namespace {

const std::string ConfigLine = ProgressLine("Reading Configuration");
const std::string ColoursLine = ProgressLine("Reading Colors", 53);
const std::string ScanLine = ProgressLine("Reading BBS\\DATA\\ALLUSERS.DAT");
const std::string WriteLine = ProgressLine("Writing NEWUSERS.BBS");

void MakeReady(const RunDir& dir) {
  dir.WriteConfig();
  dir.WriteColours();
  dir.WriteUsers({"-", "Pat Sample|Lakeview|Ny|||0"});
}

TEST(StatusWindowScreen, NormalRunLeavesTheWindowWithItsFourProgressLines) {
  RunDir dir;
  MakeReady(dir);
  RunResult r = RunGreet(dir.Path);
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Stdout, StatusWindowDump({ConfigLine, ColoursLine, ScanLine, WriteLine}));
}

TEST(StatusWindowScreen, ColoursLineIsCentredInFiftyThree) {
  // 14 characters in 53 columns: 19 blanks in front, one column left of
  // where a 54-wide centring would put it.
  EXPECT_EQ(ColoursLine.substr(0, 20), std::string(19, ' ') + "R");
  RunDir dir;
  MakeReady(dir);
  RunResult r = RunGreet(dir.Path);
  EXPECT_NE(r.Stdout.find("║" + std::string(19, ' ') + "Reading Colors" + std::string(21, ' ') +
                          "║"),
            std::string::npos);
}

TEST(StatusWindowScreen, LongUserFilePathIsCutToTheWindow) {
  RunDir dir;
  dir.BbsDirectory = "/" + std::string(60, 'x');
  dir.WriteConfig();
  dir.WriteColours();
  RunResult r = RunGreet(dir.Path);
  EXPECT_EQ(r.ExitCode, 3);  // no such directory
  std::string path = "Reading /" + std::string(60, 'X');
  EXPECT_NE(r.Stdout.find("║" + path.substr(0, 54) + "║"), std::string::npos);
}

TEST(StatusWindowScreen, MissingConfigurationIsReportedInsideTheClearedWindow) {
  RunDir dir;
  dir.WriteColours();
  RunResult r = RunGreet(dir.Path);
  EXPECT_EQ(r.ExitCode, 2);
  // The window's rectangle is cleared, border and titles included; the second
  // message wraps at the window's 56th column.
  const std::string margin(10, ' ');
  const std::string second = "Please run VOVERUDA.EXE to create the GREET.CFG file first";
  EXPECT_EQ(r.Stdout, std::string(8, '\n') + margin + "GREET.CFG not found in current directory!\n" +
                          "\n" + margin + second.substr(0, 56) + "\n" + margin + "st\n");
  EXPECT_FALSE(FileExists(dir / "QMDATA.DAT"));
}

TEST(StatusWindowScreen, MissingColoursIsReportedOnTheClearedScreen) {
  RunDir dir;
  dir.WriteConfig();
  RunResult r = RunGreet(dir.Path);
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_EQ(r.Stdout,
            "\n\n\nCOLORS.CFG NOT FOUND!\n\n"
            "Please make sure that GREET.EXE & your COLORS.CFG are in\n"
            "the same directory, and change to that directory before\n"
            "running GREET.EXE\n");
  EXPECT_FALSE(FileExists(dir / "QMDATA.DAT"));
}

TEST(StatusWindowScreen, RunTimeErrorLeavesTheWindowAndPrintsTheReportAfterIt) {
  RunDir dir;
  dir.WriteConfig();
  dir.WriteColours();  // no user database
  RunResult r = RunGreet(dir.Path);
  EXPECT_EQ(r.ExitCode, 3);
  std::string window = StatusWindowDump({ConfigLine, ColoursLine, ScanLine});
  ASSERT_EQ(r.Stdout.substr(0, window.size()), window);
  EXPECT_TRUE(std::regex_match(r.Stdout.substr(window.size()),
                               std::regex("Runtime error 003 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n")))
      << r.Stdout.substr(window.size());
}

}  // namespace
