// Where greet-view's output goes: standard output (or another descriptor
// of its own, /dev/fd/N), or a file that is replaced whole and only on
// success (platform/base/whole_file.h), so that a reader never finds it cut
// and a power loss leaves the old page or the whole new one.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/file_identity.h"
#include "platform/base/whole_file.h"

struct Output {
  int Fd = 1;
  std::string Path;      // the file of -o; empty for standard output
  bool Descriptor = true;  // Fd is a descriptor of the program's own, written as it is
  WholeFile File;        // the file of -o while it is written
  std::string Buffer;    // bytes not yet written
  int Error = 0;         // errno of the first failure; nothing is written after it
};

// Standard output, a descriptor that path names (/dev/stdout), or the file
// at path, walked through trusted symbolic links only and replaced whole;
// a device, a FIFO with a reader, a second hard link or an owner that
// cannot be kept is written in place (whole_file.h: never a second hard
// link where another account may write the directory, never another
// account's FIFO, never a FIFO without a reader). Never the input (by
// device and inode), a descriptor's file included: refused. False with one
// line when the file cannot be opened, its temporary file made, or it is
// refused; nothing waits. While a temporary file exists, an ending signal
// removes it.
bool OpenOutput(Output& output, const std::string& path, const FileIdentity& input,
                std::string& message);
// Buffers the bytes and writes them out in large blocks. False once writing
// has failed: the caller stops.
bool WriteOutput(Output& output, std::string_view bytes);
// Writes what is buffered; for a file, puts it in place. False with one line
// when that fails, and with none for a closed pipe.
bool FinishOutput(Output& output, std::string& message);
// After a failure: the temporary file is removed, the old file stays.
void AbandonOutput(Output& output);
