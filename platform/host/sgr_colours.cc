// The SGR colour formula.
#include "platform/host/sgr_colours.h"

// The PC numbers its colours blue-green-red from bit 0; ANSI red-green-blue.
static int AnsiColour(int pc) { return (pc & 1) << 2 | (pc & 2) | (pc & 4) >> 2; }

void AppendSgrColours(std::string& out, std::uint8_t attribute, bool iceColours) {
  int foreground = attribute & 0x0F;
  int background = (attribute >> 4) & 0x07;
  bool high = (attribute & 0x80) != 0;
  out += "\x1b[0;";
  out += std::to_string(foreground < 8 ? 30 + AnsiColour(foreground) : 90 + AnsiColour(foreground - 8));
  out += ';';
  out += std::to_string((iceColours && high ? 100 : 40) + AnsiColour(background));
  if (high && !iceColours) out += ";5";
  out += 'm';
}
