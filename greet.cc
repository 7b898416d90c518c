// greet: lists the BBS's new callers in a display file.
#include "platform/host/terminal_view.h"
#include "platform/io/console.h"
#include "platform/program/program.h"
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
  ReserveStandardDescriptors();
  // Before the terminal view changes the terminal: a signal from now on is
  // noted and ends the program through its exit chain, which puts it back.
  InstallSignalHandlers();
  StartTerminalView();
  return RunProgram(Program);
}
