// GREET.CFG: nine lines whose meaning is their position, written by the
// companion configuration program and only read here.
#include "platform/base/runtime.h"
#include "platform/io/console.h"
#include "report/report.h"
#include "util/strings.h"

static TextFile ConfigText;

// Ends with the code of the failed existence test.
[[noreturn]] static void ReportMissingConfiguration(const Failure& refused) {
  Report.MissingSettings = Concern::Config;
  Report.SettingsFailure = refused;
  Report.Concerning = Concern::Screen;
  ClearConsoleWindow();
  MoveCursor(1, 5);
  SetTextColour(12);
  ConsoleWrite("GREET.CFG not found in current directory!");
  ConsoleLineEnd();
  ConsoleLineEnd();
  SetTextColour(11);
  // Kept: 58 characters in a 56-column window, so the console wraps the
  // last two onto the next row.
  ConsoleWrite("Please run VOVERUDA.EXE to create the GREET.CFG file first");
  ConsoleLineEnd();
  EndMissingFileReport(refused.Code);
}

static Text ReadConfigLine() {
  Text line;
  ReadSettingsLine(ConfigText, line);
  return line;
}

static std::int16_t ReadConfigNumber() {
  std::int32_t value = ReadInteger(ConfigText);
  CheckFileResult();
  SkipLine(ConfigText);
  CheckFileResult();
  // Kept: only the low 16 bits count, so 70000 reads as 4464; there is no
  // range check.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

void ReadConfiguration() {
  ShowProgress(3, "Reading Configuration", 54);
  Report.Concerning = Concern::Config;
  if (Failure refused = OpenSettingsFile(ConfigText, ConfigFileName))
    ReportMissingConfiguration(refused);
  Report.Files.Config = ConfigText.Identity;

  ReadConfigLine();  // line 1: not used
  Report.Config.HeaderTitle1 = TrimRight(ReadConfigLine());
  ReadConfigLine();  // line 3: not used
  // Kept as written too: a message names the directory as the sysop typed it.
  Report.BbsDirectoryLine = TrimRight(ReadConfigLine());
  Report.Config.BbsDirectory = UpperText(Report.BbsDirectoryLine);
  if (Report.Config.BbsDirectory.Empty() ||
      Report.Config.BbsDirectory.At(Report.Config.BbsDirectory.Size() - 1) != '\\')
    Report.Config.BbsDirectory.Append("\\");
  Report.DisplayFileLine = TrimRight(ReadConfigLine());
  Report.Config.DisplayFileName = UpperText(Report.DisplayFileLine);
  Report.DisplayNameRead = true;
  Report.Config.DaysWindow = ReadConfigNumber();
  Report.Config.CallerFieldChoice = TrimRight(ReadConfigLine());
  Report.Config.OriginFieldChoice = TrimRight(ReadConfigLine());
  Report.Config.HeaderTitle2 = CenterText(TrimRight(ReadConfigLine()), 73);

  CloseText(ConfigText);
  CheckFileResult();
}
