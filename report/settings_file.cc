// What GREET.CFG and COLORS.CFG share: the existence test before the real
// open, the line ends (CR LF, CR or LF), and reading one line with the rest
// of it.
#include "platform/base/runtime.h"
#include "report/report.h"

int OpenSettingsFile(TextFile& f, const char* name) {
  AssignText(f, name);
  // Written on DOS with CR LF, or edited on Linux with LF alone.
  f.LineFeedEndsLine = true;
  ResetText(f);
  if (Runtime.FileResult == 0) CloseText(f);
  // Whatever refused the file (missing, a directory, no handle left) is the
  // caller's report and exit code, not a run-time error: taken out here.
  int refused = Runtime.FileResult;
  Runtime.FileResult = 0;
  if (refused != 0) return refused;
  // The test passed; a failure of the real open is a run-time error.
  ResetText(f);
  CheckFileResult();
  return 0;
}

void ReadSettingsLine(TextFile& f, ShortString<255>& line) {
  ReadText(f, line);
  CheckFileResult();
  SkipLine(f);
  CheckFileResult();
}
