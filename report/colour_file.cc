// COLORS.CFG: seven strings written verbatim in front of the list's fields.
#include "platform/base/runtime.h"
#include "platform/io/console.h"
#include "report/report.h"

static TextFile ColourText;

// Takes the whole 80 x 25 screen, behind the window manager's back: its
// current window stays the status window, and ends with the code of the
// failed existence test. Kept: the rectangle is fixed at 80 x 25 whatever
// the screen's size (rows below the 25th stay as they were), and the texts
// name the program's DOS file, GREET.EXE.
[[noreturn]] static void ReportMissingColours(const Failure& refused) {
  Report.MissingSettings = Concern::Colours;
  Report.SettingsFailure = refused;
  Report.Concerning = Concern::Screen;
  SetTextBackground(0);
  SetConsoleWindow(1, 1, 80, 25);
  ClearConsoleWindow();
  SetTextColour(12);
  ConsoleLineEnd();
  ConsoleLineEnd();
  ConsoleLineEnd();
  ConsoleWrite("COLORS.CFG NOT FOUND!");
  ConsoleLineEnd();
  SetTextColour(10);
  ConsoleLineEnd();
  ConsoleWrite("Please make sure that GREET.EXE & your COLORS.CFG are in");
  ConsoleLineEnd();
  ConsoleWrite("the same directory, and change to that directory before");
  ConsoleLineEnd();
  ConsoleWrite("running GREET.EXE");
  ConsoleLineEnd();
  EndMissingFileReport(refused.Code);
}

void ReadColours() {
  // Kept: centred in 53 columns, not the 54 of the other progress lines, so
  // this line stands half a column left of the others, as it always has.
  ShowProgress(4, "Reading Colors", 53);
  Report.Concerning = Concern::Colours;
  if (Failure refused = OpenSettingsFile(ColourText, ColourFileName)) ReportMissingColours(refused);
  Report.Files.Colours = ColourText.Identity;

  // Each line as it stands: no trimming, no case change.
  ReadSettingsLine(ColourText, Report.Colours.CallerColour);
  ReadSettingsLine(ColourText, Report.Colours.OriginColour);
  ReadSettingsLine(ColourText, Report.Colours.DateColour);
  ReadSettingsLine(ColourText, Report.Colours.FromLabelColour);
  ReadSettingsLine(ColourText, Report.Colours.FirstCalledLabelColour);
  ReadSettingsLine(ColourText, Report.Colours.OnLabelColour);
  ReadSettingsLine(ColourText, Report.Colours.SummaryColour);

  CloseText(ColourText);
  CheckFileResult();
}
