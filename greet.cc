// greet: lists the BBS's new callers in a display file.
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/base/full_write.h"
#include "platform/host/terminal_view.h"
#include "platform/io/console.h"
#include "platform/pc/video_adapter.h"
#include "platform/program/program.h"
#include "report/command_line.h"
#include "report/report.h"
#include "util/calendar.h"
#include "vevede/vevede.h"

namespace {

constexpr std::string_view UsageText =
    "Usage: greet [--check | --dry-run | --help | --version]\n"
    "Writes the BBS's bulletin of new callers: reads the user database that\n"
    "GREET.CFG names, picks the callers whose first call lies within the last\n"
    "N days, and writes them to the display file that GREET.CFG names.\n"
    "\n"
    "Start it in its run directory. It reads GREET.CFG (nine lines of settings)\n"
    "and COLORS.CFG (seven colour strings) there, rewrites QMDATA.DAT (the list\n"
    "of new callers) there, and rewrites the display file.\n"
    "\n"
    "  --check      read the set-up and say what a run would do; write nothing\n"
    "  --dry-run    write tonight's bulletin to standard output, and no file\n"
    "  -h, --help   print this text and exit\n"
    "  --version    print the version and exit\n"
    "\n"
    "Both end with the exit code that a run would end with. Arguments that do\n"
    "not begin with '-' are ignored; an unknown option ends with 64. See\n"
    "greet(1) for the files line by line, the screen, and the exit codes.\n";

// The package's version, then the one that the screen and the bulletin
// show, which a sysop of the BBS knows the program by.
std::string VersionText() { return "greet " GREET_VERSION " (" + std::string(BannerVersion) + ")\n"; }

// One line on standard error, then the status; never a signal's end.
int Tell(const std::string& line, int status) {
  std::string text = "greet: " + line + "\n";
  WriteFully(STDERR_FILENO, text.data(), text.size());
  return status;
}

// --help and --version: standard output, and 1 when it cannot be written.
int Answer(const std::string& text) {
  // A reader that went away is a failed write (1), not a signal's end.
  std::signal(SIGPIPE, SIG_IGN);
  int error = WriteFully(STDOUT_FILENO, text.data(), text.size());
  if (error == 0) return 0;
  return Tell("cannot write standard output: " + std::string(std::strerror(error)), 1);
}

void Program() {
  // First in the exit chain, so last to run: it sees the end that counts,
  // the screen's picture too (ended second to last).
  StartDiagnosis();
  ChainScreenEnd();
  ConsoleStartup();
  StartWindowManager();
  CalendarStartup();
  RunDriver();
}

}  // namespace

int main(int argc, char** argv) {
  // Answered, or refused, before the terminal, the screen or any file is
  // touched.
  CommandLine line = ParseCommandLine(argc, argv);
  if (line.Help) return Answer(std::string(UsageText));
  if (line.Version) return Answer(VersionText());
  if (!line.Refusal.empty()) return Tell(line.Refusal, UsageExitStatus);

  ReserveStandardDescriptors();
  // Before the terminal view changes the terminal: a signal from now on is
  // noted and ends the program through its exit chain, which puts it back.
  InstallSignalHandlers();
  // Before any file of the run, and before the screen: a refused run
  // directory ends here, having read nothing.
  if (int refused = TellRunIdentity(TakeRunIdentity())) return refused;
  // A check or a trial run shows no screen: its standard output is its own.
  Report.Mode = line.Mode;
  // Its screen, never shown, is the 80x25 of a run off a terminal.
  if (line.Mode == RunMode::Run)
    StartTerminalView();
  else
    ResetAdapter();
  return RunProgram(Program);
}
