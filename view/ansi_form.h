// The page as ANSI text, for a terminal and for less -R alike: glyphs in
// explicit SGR colours, and no cursor movement, screen clear or mode change.
#pragma once

#include <cstdint>
#include <string>

// How the rows are written.
struct AnsiStyle {
  bool Utf8 = true;          // UTF-8 glyphs, else ASCII stand-ins
  bool Ice = false;          // iCE colours: bit 7 a bright background
  bool TrueColour = false;   // the PC's exact colours as 24-bit SGR
  std::uint8_t Blank = 0x07; // the page's blank attribute
};

// Appends one row of 80 cells: each run of cells of one attribute after its
// SGR colours, the glyphs in UTF-8 (or ASCII stand-ins); the cells after the
// last one that shows something (all of an empty row) as spaces in the
// page's blank attribute, so that a terminal of any background shows the
// whole row as the caller sees it; then SGR 0 and LF. Those cells are
// blanks on black: when the blank attribute's background is a colour, the
// spaces take its foreground on black instead.
void AppendAnsiRow(std::string& out, const std::uint8_t* cells, const AnsiStyle& style);
