// The status window: window 1, bordered and titled, in which the stages show
// their progress lines. It is never closed: the window manager's exit handler
// releases it without putting back what it covered, so it stays on the screen.
#include <cstring>

#include "report/report.h"
#include "vevede/vevede.h"

WindowDef StatusWindow;

void PrepareStatusWindow() {
  StatusWindow.X1 = 11;
  StatusWindow.Y1 = 5;
  StatusWindow.X2 = 66;
  StatusWindow.Y2 = 15;
  StatusWindow.CursorHidden = 1;
  StatusWindow.CursorShape = CursorKeep;
  std::memcpy(StatusWindow.Border, BorderSets[BorderDoubleVertical], sizeof StatusWindow.Border);
  if (IsColorMode()) {
    StatusWindow.Attr = 0x70;
    StatusWindow.BorderAttr = 0x7F;
    StatusWindow.TopTitleAttr = 0x3F;
    StatusWindow.BottomTitleAttr = 0x3F;
  } else {
    StatusWindow.Attr = 0x07;
    StatusWindow.BorderAttr = 0x0F;
    // Titles on a monochrome screen in reverse video (black on light grey),
    // so that they can be read.
    StatusWindow.TopTitleAttr = 0x70;
    StatusWindow.BottomTitleAttr = 0x70;
  }
  StatusWindow.TopTitle = "Greeter Ver 1.01 by Quillmere Systems";
  StatusWindow.BottomTitle = "555-010-0100 / 555-010-0199";
  StatusWindow.TopTitleAlign = AlignCenter;
  StatusWindow.BottomTitleAlign = AlignCenter;
  StatusWindow.Flags = ClearOnOpen | SaveUnder | HasBorder | BorderInClient;
}

void OpenStatusWindow() {
  DefineWindow(1, StatusWindow);
  OpenWindow(1);
}
