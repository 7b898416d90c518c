// A page row as ANSI text.
#include "view/ansi_form.h"

#include "platform/host/cp437.h"
#include "platform/host/sgr_colours.h"
#include "view/page.h"

void AppendAnsiRow(std::string& out, const std::uint8_t* cells, bool utf8, bool ice) {
  int shown = ShownCells(cells, ice);
  int attribute = -1;
  for (int c = 0; c < shown; ++c) {
    std::uint8_t glyph = cells[2 * c], cellAttribute = cells[2 * c + 1];
    if (cellAttribute != attribute) {
      AppendSgrColours(out, cellAttribute, ice);
      attribute = cellAttribute;
    }
    AppendGlyph(out, glyph, utf8);
  }
  out += "\x1b[0m\n";
}
