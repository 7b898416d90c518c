// The run-time core. Halt and RunError unwind to the step being run by
// throwing ProgramEnd, which nothing but RunEndStep catches.
#include "platform/base/runtime.h"

#include <cstdio>
#include <string_view>

RunState Runtime;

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
  Runtime.ExitCode = code;
  Runtime.RunErrorRaised = false;
  Runtime.RunErrorPlace = ErrorPlace{};
  Runtime.EndFailure = Failure{};
  throw ProgramEnd{};
}

void RunError(int code, const std::source_location& where) {
  RunErrorFor(CodeFailure(code), where);
}

void RunErrorFor(const Failure& failure, const std::source_location& where) {
  Runtime.ExitCode = failure.Code;
  Runtime.RunErrorRaised = true;
  Runtime.RunErrorPlace = PlaceOf(where);
  Runtime.EndFailure = failure;
  throw ProgramEnd{};
}

void RunExitChain() {
  // Each handler puts back the one it displaced before it does its work, so
  // the loop reaches every handler once, newest first.
  while (ExitProcedure handler = Runtime.ExitHandler) {
    Runtime.ExitHandler = nullptr;
    RunEndStep(handler);
  }
}

std::string RunErrorReportLine(int code, ErrorPlace place) {
  char line[64];
  std::snprintf(line, sizeof line, "Runtime error %03d at %04X:%04X.\r\n", code,
                place.Segment, place.Offset);
  return line;
}

void SetFileResult(int code) {
  if (!FileFailed()) Runtime.FileResult = CodeFailure(code);
}

void SetFileFailure(const Failure& failure) {
  if (!FileFailed()) Runtime.FileResult = failure;
}

Failure TakeFileResult() {
  Failure failure = std::move(Runtime.FileResult);
  Runtime.FileResult = Failure{};
  return failure;
}

void ClearRunEnd() {
  Runtime.FileResult = Failure{};
  Runtime.ExitCode = 0;
  Runtime.RunErrorRaised = false;
  Runtime.RunErrorPlace = ErrorPlace{};
  Runtime.EndFailure = Failure{};
}

void EndForFileResult(const std::source_location& where) { RunErrorFor(TakeFileResult(), where); }

void ResetRuntime() { Runtime = RunState{}; }
