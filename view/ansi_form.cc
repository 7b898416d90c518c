// A page row as ANSI text.
#include "view/ansi_form.h"

#include <cstring>

#include "platform/host/sgr_colours.h"
#include "view/glyph_bytes.h"
#include "view/page.h"

namespace {

// The SGR colours of each attribute, made once for each colour rule.
struct SgrTable {
  char Bytes[256][16];
  std::uint8_t Length[256];
};

SgrTable MakeSgrTable(bool ice) {
  SgrTable table{};
  for (int attribute = 0; attribute < 256; ++attribute) {
    std::string sgr;
    AppendSgrColours(sgr, std::uint8_t(attribute), ice);
    // The sequence must fit an entry's 16 bytes. No terminator is stored, so Length alone marks
    // where it ends.
    std::memcpy(table.Bytes[attribute], sgr.data(), sgr.size());
    table.Length[attribute] = std::uint8_t(sgr.size());
  }
  return table;
}

const SgrTable& SgrTableOf(bool ice) {
  // Both tables are built on the first call, whichever rule is asked for; later calls only choose
  // between them.
  static const SgrTable Plain = MakeSgrTable(false);
  static const SgrTable Ice = MakeSgrTable(true);
  return ice ? Ice : Plain;
}

constexpr char RowEnd[] = "\x1b[0m\n";

}  // namespace

void AppendAnsiRow(std::string& out, const std::uint8_t* cells, bool utf8, bool ice) {
  const GlyphBytes& glyphs = GlyphBytesOf(utf8 ? GlyphForm::Utf8 : GlyphForm::Ascii);
  const SgrTable& sgr = SgrTableOf(ice);
  int shown = ShownCells(cells, ice);
  // Each cell its colours at most, and its glyph.
  char row[PageColumns * (sizeof sgr.Bytes[0] + GlyphRoom) + sizeof RowEnd];
  char* end = row;
  // Attributes 07 07 1F give two runs, cells 0 to 1 and cell 2. With nothing shown, the row is
  // just RowEnd.
  for (int c = 0; c < shown;) {
    std::uint8_t attribute = cells[2 * c + 1];
    int run = c + 1;
    while (run < shown && cells[2 * run + 1] == attribute) ++run;
    // The copy has a fixed size, but end advances only by Length, so the glyphs overwrite the
    // padding.
    std::memcpy(end, sgr.Bytes[attribute], sizeof sgr.Bytes[0]);
    end += sgr.Length[attribute];
    end = PutGlyphBytes(end, cells, c, run, glyphs);
    c = run;
  }
  // The - 1 leaves out the literal's terminating NUL.
  std::memcpy(end, RowEnd, sizeof RowEnd - 1);
  end += sizeof RowEnd - 1;
  out.append(row, std::size_t(end - row));
}
