// The status window: window 1, bordered and titled, in which the stages show
// their progress lines.
#include "report/report.h"

WindowDef StatusWindow;

void PrepareStatusWindow() {}

void OpenStatusWindow() {}
