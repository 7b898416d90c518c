// The DOS standard-output device: bytes that the program writes to standard
// output as a file (the display file with an empty name).
#pragma once

#include <cstddef>

#include "platform/base/failure.h"

struct StandardDevices {
  // Descriptor 1 was closed when the program started; what stands in for it
  // now (the null device) is no place for a file's bytes.
  bool OutputClosedAtStart = false;
};

extern StandardDevices StandardDevice;

// The device of a program's start.
void ResetStandardDevice();
// Descriptor 1 was closed at start: no file's bytes may go to what stands in for it.
void NoteOutputClosedAtStart();

// On a terminal the bytes are shown as the console device shows them,
// through BIOS teletype output at the cursor; off a terminal they go to the
// view's descriptor as they are (to descriptor 1 with no view, as in
// in-process tests), and the screen picture is then left out at the end.
// Returns the failure (none, or its DOS error code). Checked, a pending termination signal ends the
// program first, on a terminal or off it; unchecked, it is left for later
// (DosWriteUnchecked).
[[nodiscard]] Failure WriteStandardOutput(const void* bytes, std::size_t count,
                                          bool checked = true);
// The descriptor that standard output's bytes go to off a terminal.
int StandardOutputDescriptor();
