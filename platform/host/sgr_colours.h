// A text attribute's colours, iCE colours or not, and as an ANSI SGR
// sequence: the one colour rule that the terminal view and every form of the
// viewer use.
#pragma once

#include <cstdint>
#include <string>

// The colours that an attribute shows: bits 0-3 the foreground, bits 4-6 the
// background, bit 7 blink. With iceColours bit 7 is the background's high
// bit instead (a bright background, 8-15) and nothing blinks.
struct ShownColours {
  int Foreground = 0;
  int Background = 0;
  bool Blink = false;
};
ShownColours ColoursShown(std::uint8_t attribute, bool iceColours);

inline int BackgroundColour(std::uint8_t attribute, bool iceColours) {
  return ColoursShown(attribute, iceColours).Background;
}

// Appends "ESC[0;<fg>;<bg>m": the foreground 30-37 or, bright, 90-97; the
// background 40-47 or, bright, 100-107; and SGR 5 when the cell blinks.
void AppendSgrColours(std::string& out, std::uint8_t attribute, bool iceColours = false);
