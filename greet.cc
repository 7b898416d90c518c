// greet: lists the BBS's new callers in a display file.
#include "platform/console.h"
#include "platform/runtime.h"
#include "platform/terminal_view.h"
#include "report/report.h"
#include "util/calendar.h"
#include "vevede/vevede.h"

static void Program() {
  ConsoleStartup();
  StartWindowManager();
  CalendarStartup();
  RunDriver();
}

int main() {
  StartTerminalView();
  return RunProgram(Program);
}
