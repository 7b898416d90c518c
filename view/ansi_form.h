// The page as ANSI text, for a terminal and for less -R alike: glyphs in
// explicit SGR colours, and no cursor movement, screen clear or mode change.
#pragma once

#include <cstdint>
#include <string>

// Appends one row: each run of cells of one attribute after its SGR colours,
// the glyphs in UTF-8 (or ASCII stand-ins), the trailing cells that show
// nothing left out; then SGR 0 and LF, on an empty row too.
void AppendAnsiRow(std::string& out, const std::uint8_t* cells, bool utf8, bool ice);
