// The web page form.
#include "view/html_form.h"

#include "platform/host/cp437.h"
#include "platform/host/sgr_colours.h"
#include "view/page.h"

namespace {

const char* const Palette[16] = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
};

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
    std::size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (length == 0 || (length > 1 && c < 0xC2) || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

}  // namespace

std::string HtmlTitle(const std::string& path) {
  if (path == "-") return "standard input";
  std::string base = path.substr(path.rfind('/') + 1);
  if (IsUtf8(base)) return base;
  std::string utf8;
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

void AppendHtmlRow(std::string& out, const std::uint8_t* cells, bool first, bool ice) {
  if (!first) out += '\n';
  int shown = ShownCells(cells, ice);
  for (int c = 0; c < shown;) {
    std::uint8_t attribute = cells[2 * c + 1];
    ShownColours colours = ColoursShown(attribute, ice);
    out += colours.Blink ? "<span class=\"blink\" style=\"color:" : "<span style=\"color:";
    out += Palette[colours.Foreground];
    out += ";background-color:";
    out += Palette[colours.Background];
    out += "\">";
    for (; c < shown && cells[2 * c + 1] == attribute; ++c) {
      std::uint8_t glyph = cells[2 * c];
      if (glyph == '&') out += "&amp;";
      else if (glyph == '<') out += "&lt;";
      else if (glyph == '>') out += "&gt;";
      else out += Cp437ToUtf8(glyph);
    }
    out += "</span>";
  }
}

void AppendHtmlEnd(std::string& out) { out += "</pre>\n</body>\n</html>\n"; }
