// greet: lists the BBS's new callers in a display file.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string_view>

#include "platform/host/terminal_view.h"
#include "platform/io/console.h"
#include "platform/program/program.h"
#include "report/report.h"
#include "util/calendar.h"
#include "vevede/vevede.h"

namespace {

constexpr std::string_view UsageText =
    "Usage: greet [--help | --version]\n"
    "Writes the BBS's bulletin of new callers: reads the user database that\n"
    "GREET.CFG names, picks the callers whose first call lies within the last\n"
    "N days, and writes them to the display file that GREET.CFG names.\n"
    "\n"
    "Start it in its run directory. It reads GREET.CFG (nine lines of settings)\n"
    "and COLORS.CFG (seven colour strings) there, rewrites QMDATA.DAT (the list\n"
    "of new callers) there, and rewrites the display file.\n"
    "\n"
    "  -h, --help   print this text and exit\n"
    "  --version    print the version and exit\n"
    "\n"
    "Any other arguments are ignored. See greet(1) for the files line by line,\n"
    "the screen, and the exit codes.\n";

constexpr std::string_view VersionText = "greet " GREET_VERSION "\n";

// All of text on standard output; false when it cannot be written.
bool WriteStandardOutputText(std::string_view text) {
  while (!text.empty()) {
    ssize_t written = write(STDOUT_FILENO, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The text that a command line of exactly one of the options asks for, or
// nothing: any other command line is ignored and gives a normal run.
std::string_view AskedText(int argc, char** argv) {
  if (argc != 2) return {};
  std::string_view option = argv[1];
  if (option == "--help" || option == "-h") return UsageText;
  if (option == "--version") return VersionText;
  return {};
}

void Program() {
  ConsoleStartup();
  StartWindowManager();
  CalendarStartup();
  RunDriver();
}

}  // namespace

int main(int argc, char** argv) {
  // Answered before the terminal, the screen or any file is touched.
  std::string_view asked = AskedText(argc, argv);
  if (!asked.empty()) {
    // A reader that went away is a failed write (1), not a signal's end.
    std::signal(SIGPIPE, SIG_IGN);
    if (WriteStandardOutputText(asked)) return 0;
    const char* why = std::strerror(errno);
    std::string_view prefix = "greet: cannot write to standard output: ";
    [[maybe_unused]] ssize_t ignored = write(STDERR_FILENO, prefix.data(), prefix.size());
    ignored = write(STDERR_FILENO, why, std::strlen(why));
    ignored = write(STDERR_FILENO, "\n", 1);
    return 1;
  }

  ReserveStandardDescriptors();
  // Before the terminal view changes the terminal: a signal from now on is
  // noted and ends the program through its exit chain, which puts it back.
  InstallSignalHandlers();
  StartTerminalView();
  return RunProgram(Program);
}
