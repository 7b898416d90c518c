// COLORS.CFG: seven strings written verbatim in front of the list's fields.
#include "platform/console.h"
#include "platform/runtime.h"
#include "report/report.h"

static TextFile ColourText;

// Takes the whole 80 x 25 screen, behind the window manager's back: its
// current window stays the status window.
[[noreturn]] static void ReportMissingColours() {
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
  EndRun();
}

// One line as it stands: no trimming, no case change.
static void ReadColourLine(ShortString<255>& field) {
  ReadText(ColourText, field);
  CheckFileResult();
  SkipLine(ColourText);
  CheckFileResult();
}

void ReadColours() {
  ShowProgress(4, "Reading Colors", 53);
  AssignText(ColourText, ColourFileName);
  if (!TextFileOpens(ColourText)) ReportMissingColours();
  ResetText(ColourText);
  CheckFileResult();

  ReadColourLine(Colours.CallerColour);
  ReadColourLine(Colours.OriginColour);
  ReadColourLine(Colours.DateColour);
  ReadColourLine(Colours.FromLabelColour);
  ReadColourLine(Colours.FirstCalledLabelColour);
  ReadColourLine(Colours.OnLabelColour);
  ReadColourLine(Colours.SummaryColour);

  CloseText(ColourText);
  CheckFileResult();
}
