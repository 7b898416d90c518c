// Code page 437 to Unicode, for what a person reads.
#pragma once

#include <cstdint>
#include <string>

// The UTF-8 of a byte's glyph: 0x00 a space, 0x01-0x1F and 0x7F their
// graphics, 0xFF U+00A0.
const char* Cp437ToUtf8(std::uint8_t byte);
// Puts the glyph's UTF-8 at `out`, which has room for four bytes (all four
// may be written), and gives the place after it.
char* PutUtf8Glyph(char* out, std::uint8_t byte);
// An ASCII stand-in for a terminal whose locale is not UTF-8.
char Cp437ToAscii(std::uint8_t byte);
// The glyph as a person reads it: its UTF-8, or (utf8 false) its stand-in.
inline void AppendGlyph(std::string& out, std::uint8_t byte, bool utf8) {
  if (utf8)
    out += Cp437ToUtf8(byte);
  else
    out += Cp437ToAscii(byte);
}
// A glyph that draws nothing: 0x20 or 0x00.
inline bool IsBlankGlyph(std::uint8_t byte) { return byte == 0x20 || byte == 0x00; }
