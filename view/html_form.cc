// The web page form.
#include "view/html_form.h"

#include <cstring>

#include "platform/host/cp437.h"
#include "platform/host/sgr_colours.h"
#include "view/glyph_bytes.h"
#include "view/page.h"

namespace {

// ColoursShown's foreground and background index this table, so the order of the entries is the
// colour numbering. Each entry is seven characters long, which the fixed width of SpanTable::Open
// counts on.
const char* const Palette[16] = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
};

// One pass over the text, so the "&" of an entity just added is not escaped again: "a<b&c" becomes
// "a&lt;b&amp;c". The bytes of a multi-byte UTF-8 character are all 0x80 or above and pass through
// unchanged.
void AppendEscaped(std::string& out, const std::string& text) {
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
}

// A file name is taken as UTF-8 when it is valid UTF-8, else as CP437.
bool IsUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the length: 0xC3 >> 5 is 6, so two bytes; 0xE2 >> 4 is 14, so
    // three. A continuation byte in lead position, such as 0x82, gives 0 and fails.
    std::size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // 0xC0 and 0xC1 could only start an overlong form of an ASCII character. The size test comes
    // before the loop below reads the following bytes.
    if (length == 0 || (length > 1 && c < 0xC2) || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

// The opening tag of a run of each attribute, made once for each colour
// rule.
struct SpanTable {
  // The longest tag, with the blink class, is 67 bytes and the others are 53. No terminator is
  // stored, so Length must go with each use.
  char Open[256][80];
  std::uint8_t Length[256];
};

SpanTable MakeSpanTable(bool ice) {
  SpanTable table{};
  for (int attribute = 0; attribute < 256; ++attribute) {
    ShownColours colours = ColoursShown(std::uint8_t(attribute), ice);
    std::string open = colours.Blink ? "<span class=\"blink\" style=\"color:" : "<span style=\"color:";
    open += Palette[colours.Foreground];
    open += ";background-color:";
    open += Palette[colours.Background];
    open += "\">";
    std::memcpy(table.Open[attribute], open.data(), open.size());
    table.Length[attribute] = std::uint8_t(open.size());
  }
  return table;
}

// The first call builds both tables, whichever rule it asks for; later rows only look tags up. The
// reference stays valid until the program's statics are destroyed.
const SpanTable& SpanTableOf(bool ice) {
  static const SpanTable Plain = MakeSpanTable(false);
  static const SpanTable Ice = MakeSpanTable(true);
  return ice ? Ice : Plain;
}

// An array, not a pointer, so that sizeof gives 8: the seven characters copied and the terminator
// left out.
constexpr char SpanEnd[] = "</span>";

}  // namespace

std::string HtmlTitle(const std::string& path) {
  if (path == "-") return "standard input";
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, which keeps the whole path.
  std::string base = path.substr(path.rfind('/') + 1);
  if (IsUtf8(base)) return base;
  std::string utf8;
  // The name is converted whole or not at all: a lone 0x82 makes every byte of it CP437. The
  // result is not escaped yet; AppendHtmlStart does that.
  for (char c : base) utf8 += Cp437ToUtf8(static_cast<std::uint8_t>(c));
  return utf8;
}

void AppendHtmlStart(std::string& out, const std::string& title) {
  out +=
      "<!DOCTYPE html>\n"
      "<html>\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<title>";
  AppendEscaped(out, title);
  // Spans are as high as the line, 19px, so the backgrounds of neighbouring rows meet without a
  // gap. The class name "blink" must match the one in MakeSpanTable; its animation hides the glyph
  // and leaves the background.
  out +=
      "</title>\n"
      "<style>\n"
      "html, body { margin: 0; padding: 0; background-color: #000000; }\n"
      "pre { margin: 0; padding: 0; color: #AAAAAA;\n"
      "  font-family: \"DejaVu Sans Mono\", monospace; font-size: 16px; line-height: 19px; }\n"
      "pre span { display: inline-block; height: 19px; vertical-align: top; }\n"
      ".blink { animation: blink 1s step-end infinite; }\n"
      "@keyframes blink { 50% { color: transparent; } }\n"
      "</style>\n"
      "</head>\n"
      "<body>\n"
      // A browser drops the line end right after <pre>: this one, not the
      // first row.
      "<pre>\n";
}

// Call it after AppendHtmlStart, in row order, with first set for the top row alone. A row that
// shows nothing still adds its LF, so the rows below keep their place.
void AppendHtmlRow(std::string& out, const std::uint8_t* cells, bool first, bool ice) {
  static const GlyphBytes& Glyphs = GlyphBytesOf(GlyphForm::HtmlUtf8);
  const SpanTable& spans = SpanTableOf(ice);
  int shown = ShownCells(cells, ice);
  // Each cell a span of its own at most, and its glyph.
  char row[1 + PageColumns * (sizeof spans.Open[0] + sizeof SpanEnd + GlyphRoom)];
  char* end = row;
  if (!first) *end++ = '\n';
  for (int c = 0; c < shown;) {
    std::uint8_t attribute = cells[2 * c + 1];
    // Attributes 07 07 1E give a run of cells 0 to 1 and then one of cell 2: two spans. A run is
    // at least one cell, so the loop moves on.
    int run = c + 1;
    while (run < shown && cells[2 * run + 1] == attribute) ++run;
    std::memcpy(end, spans.Open[attribute], spans.Length[attribute]);
    end += spans.Length[attribute];
    end = PutGlyphBytes(end, cells, c, run, Glyphs);
    std::memcpy(end, SpanEnd, sizeof SpanEnd - 1);
    end += sizeof SpanEnd - 1;
    c = run;
  }
  out.append(row, std::size_t(end - row));
}

void AppendHtmlEnd(std::string& out) { out += "</pre>\n</body>\n</html>\n"; }
