// Progress lines: one centred line per stage in the console's current window.
#include "platform/base/runtime.h"
#include "platform/io/console.h"
#include "report/report.h"
#include "util/strings.h"

void ShowProgress(int row, const ShortString<255>& text, std::uint8_t width) {
  Report.Concerning = Concern::Screen;
  Report.ProgressText = CenterText(text, width);
  MoveCursor(2, row);
  ConsoleWrite(Report.ProgressText.View());
  FlushConsole();
  CheckFileResult();
}
