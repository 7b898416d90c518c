// The run-time: how the program ends. Halt and RunError unwind to RunProgram
// by throwing ProgramEnd, which nothing else catches; RunProgram then runs the
// exit chain, closes the standard files and prints the report line.
#include "platform/runtime.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>

#include "platform/break_signals.h"
#include "platform/terminal_view.h"
#include "platform/text_file.h"

ExitProcedure ExitHandler = nullptr;
int ExitCode = 0;
bool RunErrorRaised = false;
ErrorPlace RunErrorPlace;
int FileResult = 0;

namespace {

// Thrown by Halt and RunError; the code and place are already in ExitCode,
// RunErrorRaised and RunErrorPlace when it is thrown.
struct ProgramEnd {};

// Runs one step of the end, taking a Halt or RunError inside it as the new end.
template <typename Step>
void RunEndStep(Step step) {
  try {
    step();
  } catch (const ProgramEnd&) {
  }
}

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
  FileResult = 0;
  if (StandardInput.Mode != TextMode::Closed) CloseText(StandardInput);
  FileResult = 0;
  if (StandardOutput.Mode != TextMode::Closed) CloseText(StandardOutput);
  FileResult = 0;
}

}  // namespace

ErrorPlace PlaceOf(const std::source_location& where) {
  std::string_view file = where.file_name();
  std::size_t slash = file.find_last_of("/\\");
  if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
  // FNV-1a over the base name, the line and the column: the same call site
  // gives the same place whatever directory the build ran in.
  std::uint32_t h = 2166136261u;
  auto mix = [&h](std::uint8_t b) {
    h ^= b;
    h *= 16777619u;
  };
  for (char c : file) mix(static_cast<std::uint8_t>(c));
  for (std::uint32_t v : {static_cast<std::uint32_t>(where.line()),
                          static_cast<std::uint32_t>(where.column())}) {
    for (int i = 0; i < 4; ++i) mix(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  return ErrorPlace{static_cast<std::uint16_t>(h >> 16), static_cast<std::uint16_t>(h)};
}

void Halt(int code) {
  ExitCode = code;
  RunErrorRaised = false;
  RunErrorPlace = ErrorPlace{};
  throw ProgramEnd{};
}

void RunError(int code, const std::source_location& where) {
  ExitCode = code;
  RunErrorRaised = true;
  RunErrorPlace = PlaceOf(where);
  throw ProgramEnd{};
}

std::string RunErrorReportLine(int code, ErrorPlace place) {
  char line[64];
  std::snprintf(line, sizeof line, "Runtime error %03d at %04X:%04X.\r\n", code,
                place.Segment, place.Offset);
  return line;
}

void ReserveStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // open gives the lowest free descriptor, which is this one.
    int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) close(opened);
  }
}

int RunProgram(void (*body)()) {
  FileResult = 0;
  ExitCode = 0;
  RunErrorRaised = false;
  RunErrorPlace = ErrorPlace{};

  RunEndStep([body] {
    InstallSignalHandlers();
    BindStandardFiles();
    body();
  });

  // Each handler puts back the one it displaced before it does its work, so
  // the loop reaches every handler once, newest first.
  while (ExitProcedure handler = ExitHandler) {
    ExitHandler = nullptr;
    RunEndStep(handler);
  }

  RunEndStep(CloseStandardFiles);
  RunEndStep(EndTerminalView);
  if (RunErrorRaised) WriteReportLine(RunErrorReportLine(ExitCode, RunErrorPlace));
  return ExitCode;
}

void SetFileResult(int code) {
  if (FileResult == 0) FileResult = code;
}

void CheckFileResult(const std::source_location& where) {
  if (FileResult == 0) return;
  int code = FileResult;
  FileResult = 0;
  RunError(code, where);
}
