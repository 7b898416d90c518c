// Calls of the BIOS video service that several primitives share.
#pragma once

#include <cstdint>

#include "platform/pc/bios_video.h"

// Function 0Fh: the video mode and the active display page.
void ReadVideoMode(std::uint8_t& mode, std::uint8_t& page);
// Function 03h: the cursor type and position of a page.
Registers ReadCursor(std::uint8_t page);
