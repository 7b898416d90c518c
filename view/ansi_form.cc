// A page row as ANSI text.
#include "view/ansi_form.h"

#include <cstring>

#include "platform/host/sgr_colours.h"
#include "view/glyph_bytes.h"
#include "view/page.h"
#include "view/pc_palette.h"

namespace {

// The longest sequence: "ESC[0;38;2;255;255;255;48;2;255;255;255;5m", 41
// bytes.
constexpr int SgrRoom = 48;

// The SGR colours of each attribute, made once for each colour rule.
struct SgrTable {
  char Bytes[256][SgrRoom];
  std::uint8_t Length[256];
};

void AppendRgb(std::string& out, const char* selector, int colour) {
  const Rgb& rgb = PcColour(colour);
  out += selector;
  out += std::to_string(rgb.Red) + ';' + std::to_string(rgb.Green) + ';' + std::to_string(rgb.Blue);
}

// "ESC[0;38;2;R;G;B;48;2;R;G;Bm", and SGR 5 before the "m" when the cell
// blinks, as the 16-colour sequence has it.
std::string TrueColourSgr(std::uint8_t attribute, bool ice) {
  ShownColours c = ColoursShown(attribute, ice);
  std::string sgr = "\x1b[0;";
  AppendRgb(sgr, "38;2;", c.Foreground);
  AppendRgb(sgr, ";48;2;", c.Background);
  if (c.Blink) sgr += ";5";
  sgr += 'm';
  return sgr;
}

SgrTable MakeSgrTable(bool ice, bool trueColour) {
  SgrTable table{};
  for (int attribute = 0; attribute < 256; ++attribute) {
    std::string sgr;
    if (trueColour) sgr = TrueColourSgr(std::uint8_t(attribute), ice);
    else AppendSgrColours(sgr, std::uint8_t(attribute), ice);
    std::memcpy(table.Bytes[attribute], sgr.data(), sgr.size());
    table.Length[attribute] = std::uint8_t(sgr.size());
  }
  return table;
}

const SgrTable& SgrTableOf(bool ice, bool trueColour) {
  static const SgrTable Plain = MakeSgrTable(false, false);
  static const SgrTable Ice = MakeSgrTable(true, false);
  static const SgrTable PlainRgb = MakeSgrTable(false, true);
  static const SgrTable IceRgb = MakeSgrTable(true, true);
  if (trueColour) return ice ? IceRgb : PlainRgb;
  return ice ? Ice : Plain;
}

constexpr char RowEnd[] = "\x1b[0m\n";

// The attribute of the spaces after a row's last shown cell.
std::uint8_t TailAttribute(std::uint8_t blank, bool ice) {
  return BackgroundColour(blank, ice) == 0 ? blank : std::uint8_t(blank & 0x0F);
}

}  // namespace

void AppendAnsiRow(std::string& out, const std::uint8_t* cells, const AnsiStyle& style) {
  const GlyphBytes& glyphs = GlyphBytesOf(style.Utf8 ? GlyphForm::Utf8 : GlyphForm::Ascii);
  const SgrTable& sgr = SgrTableOf(style.Ice, style.TrueColour);
  int shown = ShownCells(cells, style.Ice);
  // Each cell its colours at most, and its glyph; the tail's colours once.
  char row[(PageColumns + 1) * (SgrRoom + GlyphRoom) + sizeof RowEnd];
  char* end = row;
  int last = -1;  // the attribute of the run before, -1 before the first
  for (int c = 0; c < shown;) {
    std::uint8_t attribute = cells[2 * c + 1];
    int run = c + 1;
    while (run < shown && cells[2 * run + 1] == attribute) ++run;
    std::memcpy(end, sgr.Bytes[attribute], SgrRoom);
    end += sgr.Length[attribute];
    end = PutGlyphBytes(end, cells, c, run, glyphs);
    last = attribute;
    c = run;
  }
  if (shown < PageColumns) {
    // The tail's spaces carry on the last run when it has their colours.
    std::uint8_t tail = TailAttribute(style.Blank, style.Ice);
    if (last != tail) {
      std::memcpy(end, sgr.Bytes[tail], SgrRoom);
      end += sgr.Length[tail];
    }
    std::memset(end, ' ', std::size_t(PageColumns - shown));
    end += PageColumns - shown;
  }
  std::memcpy(end, RowEnd, sizeof RowEnd - 1);
  end += sizeof RowEnd - 1;
  out.append(row, std::size_t(end - row));
}
