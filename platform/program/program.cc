// The composition root: how a program starts on the platform and how it ends.
#include "platform/program/program.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "platform/base/runtime.h"
#include "platform/base/signal_notes.h"
#include "platform/host/terminal_view.h"

TextFile StandardInput;
TextFile StandardOutput;
ProgramState ProgramSetUp;

namespace {

void WriteReportLine(const std::string& line) {
  // Byte by byte, straight to the descriptor: nothing buffered may be lost or
  // reordered with what the terminal view wrote before it.
  for (char c : line) {
    while (write(STDOUT_FILENO, &c, 1) < 0 && errno == EINTR) {
    }
  }
}

void BindStandardFiles() {
  StandardInput = TextFile{};
  StandardInput.Device = TextDevice::Console;
  StandardInput.Mode = TextMode::Input;
  StandardInput.Handle = STDIN_FILENO;
  StandardInput.Bound = true;
  StandardOutput = TextFile{};
  StandardOutput.Device = TextDevice::Console;
  StandardOutput.Mode = TextMode::Output;
  StandardOutput.Handle = STDOUT_FILENO;
  StandardOutput.Bound = true;
}

void CloseStandardFiles() {
  // A failure kept from before the end would make the closes do nothing.
  Runtime.FileResult = 0;
  if (StandardInput.Mode != TextMode::Closed) CloseText(StandardInput);
  Runtime.FileResult = 0;
  if (StandardOutput.Mode != TextMode::Closed) CloseText(StandardOutput);
  Runtime.FileResult = 0;
}

}  // namespace

void ReserveStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // open gives the lowest free descriptor, which is this one.
    int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) close(opened);
  }
}

void InstallSignalHandlers() {
  if (ProgramSetUp.SignalHandlersInstalled) return;
  ProgramSetUp.SignalHandlersInstalled = true;
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  // Restarted system calls keep file operations whole; a pause is woken
  // anyway (ppoll is never restarted).
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

int RunProgram(void (*body)()) {
  Runtime.FileResult = 0;
  Runtime.ExitCode = 0;
  Runtime.RunErrorRaised = false;
  Runtime.RunErrorPlace = ErrorPlace{};

  RunEndStep([body] {
    InstallSignalHandlers();
    BindStandardFiles();
    body();
  });
  RunExitChain();
  RunEndStep(CloseStandardFiles);
  RunEndStep(EndTerminalView);
  if (Runtime.RunErrorRaised)
    WriteReportLine(RunErrorReportLine(Runtime.ExitCode, Runtime.RunErrorPlace));
  return Runtime.ExitCode;
}
