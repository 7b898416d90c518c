// The colour rule and the SGR colour formula.
#include "platform/host/sgr_colours.h"

// The PC numbers its colours blue-green-red from bit 0; ANSI red-green-blue.
static int AnsiColour(int pc) { return (pc & 1) << 2 | (pc & 2) | (pc & 4) >> 2; }

ShownColours ColoursShown(std::uint8_t attribute, bool iceColours) {
  bool high = (attribute & 0x80) != 0;
  ShownColours c;
  c.Foreground = attribute & 0x0F;
  c.Background = iceColours ? attribute >> 4 : (attribute >> 4) & 0x07;
  c.Blink = high && !iceColours;
  return c;
}

void AppendSgrColours(std::string& out, std::uint8_t attribute, bool iceColours) {
  ShownColours c = ColoursShown(attribute, iceColours);
  out += "\x1b[0;";
  out += std::to_string(c.Foreground < 8 ? 30 + AnsiColour(c.Foreground) : 90 + AnsiColour(c.Foreground - 8));
  out += ';';
  out += std::to_string(c.Background < 8 ? 40 + AnsiColour(c.Background) : 100 + AnsiColour(c.Background - 8));
  if (c.Blink) out += ";5";
  out += 'm';
}
