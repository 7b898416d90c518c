// A page row as plain text.
#include "view/text_form.h"

#include "platform/host/cp437.h"
#include "view/glyph_bytes.h"
#include "view/page.h"

// Trims the row from the right, then converts the remaining glyphs in one call; a wholly blank row
// becomes a lone LF.
void AppendTextRow(std::string& out, const std::uint8_t* cells) {
  static const GlyphBytes& Glyphs = GlyphBytesOf(GlyphForm::Utf8);
  // Glyphs sit at even offsets: length 80 tests byte 158.
  int length = PageColumns;
  while (length > 0 && IsBlankGlyph(cells[2 * length - 2])) --length;
  char row[PageColumns * GlyphRoom + 1];
  char* end = PutGlyphBytes(row, cells, 0, length, Glyphs);
  *end++ = '\n';
  out.append(row, std::size_t(end - row));
}
