// Where greet-view's output goes: standard output, or a file that is
// replaced whole and only on success (written to a temporary file in its
// directory, then renamed over it), so that a reader never finds it cut.
#pragma once

#include <string>
#include <string_view>

struct Output {
  int Fd = 1;
  std::string Path;      // the file of -o; empty for standard output
  std::string TargetPath;  // the file replaced: Path, or a link's target
  std::string TempPath;  // the temporary file beside it while it is written
  bool Direct = false;   // Path is a device or a pipe, written as it is
  std::string Buffer;    // bytes not yet written
  int Error = 0;         // errno of the first failure; nothing is written after it
};

// Standard output, or a temporary file beside path (beside a link's
// target); a device or a pipe is written directly. False with one line when
// the file cannot be opened or the temporary file made.
bool OpenOutput(Output& output, const std::string& path, std::string& message);
// Buffers the bytes and writes them out in large blocks. False once writing
// has failed: the caller stops.
bool WriteOutput(Output& output, std::string_view bytes);
// Writes what is buffered; for a file, puts it in place. False with one line
// when that fails, and with none for a closed pipe.
bool FinishOutput(Output& output, std::string& message);
// After a failure: the temporary file is removed, the old file stays.
void AbandonOutput(Output& output);
