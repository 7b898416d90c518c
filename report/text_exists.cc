// The existence test of the two configuration files.
#include "platform/runtime.h"
#include "report/report.h"

bool TextFileOpens(TextFile& f) {
  ResetText(f);
  if (FileResult == 0) CloseText(f);
  // Whatever refused the file (missing, a directory, no handle left) is the
  // caller's report, not a run-time error: forget it here.
  bool opened = FileResult == 0;
  FileResult = 0;
  return opened;
}
