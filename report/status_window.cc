// The status window: window 1, bordered and titled, in which the stages show
// their progress lines. It is never closed: the window manager's exit handler
// releases it without putting back what it covered, so it stays on the screen.
#include <cstring>

#include "report/report.h"
#include "vevede/vevede.h"

void PrepareStatusWindow() {
  Report.StatusWindow.X1 = 11;
  Report.StatusWindow.Y1 = 5;
  Report.StatusWindow.X2 = 66;
  Report.StatusWindow.Y2 = 15;
  Report.StatusWindow.CursorHidden = 1;
  Report.StatusWindow.CursorShape = CursorKeep;
  std::memcpy(Report.StatusWindow.Border, BorderSets[BorderDoubleVertical],
              sizeof Report.StatusWindow.Border);
  if (IsColorMode()) {
    Report.StatusWindow.Attr = 0x70;
    Report.StatusWindow.BorderAttr = 0x7F;
    Report.StatusWindow.TopTitleAttr = 0x3F;
    Report.StatusWindow.BottomTitleAttr = 0x3F;
  } else {
    Report.StatusWindow.Attr = 0x07;
    Report.StatusWindow.BorderAttr = 0x0F;
    // Titles on a monochrome screen in reverse video (black on light grey),
    // so that they can be read.
    Report.StatusWindow.TopTitleAttr = 0x70;
    Report.StatusWindow.BottomTitleAttr = 0x70;
  }
  Report.StatusWindow.TopTitle = "Greeter Ver 1.01 by Quillmere Systems";
  Report.StatusWindow.BottomTitle = "555-010-0100 / 555-010-0199";
  Report.StatusWindow.TopTitleAlign = AlignCenter;
  Report.StatusWindow.BottomTitleAlign = AlignCenter;
  Report.StatusWindow.Flags = ClearOnOpen | SaveUnder | HasBorder | BorderInClient;
}

void OpenStatusWindow() {
  DefineWindow(1, Report.StatusWindow);
  OpenWindow(1);
}
