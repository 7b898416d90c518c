// Each glyph's bytes in an output form, measured once, so that a row is
// written a cell at a time without looking up and measuring each glyph's
// text again.
#pragma once

#include <cstdint>
#include <cstring>

// The bytes of the 256 glyphs in one form, each padded to 8 so that a cell
// is copied whole; Length says how many count.
struct GlyphBytes {
  char Bytes[256][8];
  std::uint8_t Length[256];
};

enum class GlyphForm {
  Utf8,      // Cp437ToUtf8
  Ascii,     // Cp437ToAscii
  HtmlUtf8,  // Cp437ToUtf8, with "&", "<" and ">" as entities
};

const GlyphBytes& GlyphBytesOf(GlyphForm form);

// The most bytes that PutGlyphBytes writes for a cell: a whole padded glyph.
inline constexpr int GlyphRoom = 8;

// Writes the glyphs of cells [from, to) of a row (glyph and attribute, two
// bytes a cell) at out, which has GlyphRoom bytes for each; returns the end.
inline char* PutGlyphBytes(char* out, const std::uint8_t* cells, int from, int to, const GlyphBytes& glyphs) {
  for (int c = from; c < to; ++c) {
    std::uint8_t glyph = cells[2 * c];
    std::memcpy(out, glyphs.Bytes[glyph], GlyphRoom);
    out += glyphs.Length[glyph];
  }
  return out;
}
