// The PC's 16 colours as the viewer's forms paint them: the web page's
// style and the ANSI form's 24-bit colours come from this one table.
#pragma once

#include <cstdint>

struct Rgb {
  std::uint8_t Red, Green, Blue;
};

// Colour numbers 0-15 in the PC's order (0 black, 1 blue, ... 6 brown,
// 7 light grey, 8 dark grey, ... 15 white).
const Rgb& PcColour(int colour);
