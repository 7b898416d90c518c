// The page as plain UTF-8 text, whatever the locale: no colours.
#pragma once

#include <cstdint>
#include <string>

// Appends one row's glyphs, trailing 0x20 and 0x00 cells left out, and LF.
void AppendTextRow(std::string& out, const std::uint8_t* cells);
