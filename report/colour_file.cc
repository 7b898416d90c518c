// COLORS.CFG: seven strings written verbatim in front of the list's fields.
#include "platform/io/console.h"
#include "platform/io/pause.h"
#include "platform/base/runtime.h"
#include "report/report.h"

static TextFile ColourText;

// Takes the whole 80 x 25 screen, behind the window manager's back: its
// current window stays the status window. Ends with the code of the failed
// existence test.
[[noreturn]] static void ReportMissingColours(int refused) {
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
  FlushConsole();
  Pause(4000);
  EndRunWith(refused);
}

void ReadColours() {
  ShowProgress(4, "Reading Colors", 53);
  if (int refused = OpenSettingsFile(ColourText, ColourFileName)) ReportMissingColours(refused);

  // Each line as it stands: no trimming, no case change.
  ReadSettingsLine(ColourText, Colours.CallerColour);
  ReadSettingsLine(ColourText, Colours.OriginColour);
  ReadSettingsLine(ColourText, Colours.DateColour);
  ReadSettingsLine(ColourText, Colours.FromLabelColour);
  ReadSettingsLine(ColourText, Colours.FirstCalledLabelColour);
  ReadSettingsLine(ColourText, Colours.OnLabelColour);
  ReadSettingsLine(ColourText, Colours.SummaryColour);

  CloseText(ColourText);
  CheckFileResult();
}
