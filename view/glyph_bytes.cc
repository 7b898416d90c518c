// The glyph tables of the output forms, made from the one glyph table.
#include "view/glyph_bytes.h"

#include <cstring>

#include "platform/host/cp437.h"

namespace {

// The text may have at most GlyphRoom bytes. "&amp;" gets Length 5 and three zero bytes, which
// PutGlyphBytes copies too but does not count.
void Set(GlyphBytes& table, int glyph, const char* text) {
  std::size_t length = std::strlen(text);
  std::memset(table.Bytes[glyph], 0, GlyphRoom);
  std::memcpy(table.Bytes[glyph], text, length);
  table.Length[glyph] = std::uint8_t(length);
}

GlyphBytes Make(GlyphForm form) {
  GlyphBytes table;
  for (int glyph = 0; glyph < 256; ++glyph) {
    char ascii[2] = {Cp437ToAscii(std::uint8_t(glyph)), 0};
    Set(table, glyph, form == GlyphForm::Ascii ? ascii : Cp437ToUtf8(std::uint8_t(glyph)));
  }
  // Runs after the loop because these entries replace the plain characters set there.
  if (form == GlyphForm::HtmlUtf8) {
    Set(table, '&', "&amp;");
    Set(table, '<', "&lt;");
    Set(table, '>', "&gt;");
  }
  return table;
}

}  // namespace

const GlyphBytes& GlyphBytesOf(GlyphForm form) {
  // The first call makes all three tables; the references returned stay valid until the program
  // ends.
  static const GlyphBytes Utf8 = Make(GlyphForm::Utf8);
  static const GlyphBytes Ascii = Make(GlyphForm::Ascii);
  static const GlyphBytes Html = Make(GlyphForm::HtmlUtf8);
  switch (form) {
    case GlyphForm::Ascii:
      return Ascii;
    case GlyphForm::HtmlUtf8:
      return Html;
    // Leaves the switch so that the final return also covers a value outside the enumerators.
    case GlyphForm::Utf8:
      break;
  }
  return Utf8;
}
