/*
 * Turns captured terminal text into lines or into coloured cells. ParsePane walks the bytes once,
 * carrying the current colours and blink state across cells and rows; an SGR sequence changes that
 * state, and each glyph is stored with a copy of it.
 */
#include "tests/support/pane_text.h"

#include <cstdlib>
#include <sstream>

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::vector<PaneCell>> ParsePane(const std::string& escaped) {
  // Starts with one row for the text before the first newline; "a\n" therefore gives two rows, the
  // second empty.
  std::vector<std::vector<PaneCell>> rows(1);
  int fg = -1, bg = -1, fgRgb = -1, bgRgb = -1;
  bool blink = false;
  for (std::size_t i = 0; i < escaped.size();) {
    unsigned char c = static_cast<unsigned char>(escaped[i]);
    if (c == '\n') {
      rows.emplace_back();
      ++i;
    } else if (c == 0x1B && i + 1 < escaped.size() && escaped[i + 1] == '[') {
      std::size_t end = escaped.find_first_of("ABCDEFGHJKSTfmhlsu", i + 2);
      // A sequence cut off before its final letter ends the parse, keeping the rows read so far.
      if (end == std::string::npos) break;
      if (escaped[end] == 'm') {
        // No parameters means 0.
        std::string params = end > i + 2 ? escaped.substr(i + 2, end - i - 2) : std::string("0");
        std::vector<int> codes;
        // The bound is inclusive so that an empty last parameter counts as 0: "1;" gives the codes
        // 1 and 0.
        for (std::size_t pos = 0; pos <= params.size();) {
          std::size_t semi = params.find(';', pos);
          if (semi == std::string::npos) semi = params.size();
          codes.push_back(std::atoi(params.substr(pos, semi - pos).c_str()));
          pos = semi + 1;
        }
        for (std::size_t k = 0; k < codes.size(); ++k) {
          int code = codes[k];
          if ((code == 38 || code == 48) && k + 4 < codes.size() && codes[k + 1] == 2) {
            // 38;2;255;128;0 gives 0xFF8000.
            int rgb = codes[k + 2] << 16 | codes[k + 3] << 8 | codes[k + 4];
            (code == 38 ? fg : bg) = code;
            (code == 38 ? fgRgb : bgRgb) = rgb;
            // Skips the mode and the three components, which would otherwise be read as codes of
            // their own: a component of 5 would turn blink on.
            k += 4;
          } else if (code == 0) {
            fg = bg = fgRgb = bgRgb = -1, blink = false;
          } else if (code == 5) {
            blink = true;
          } else if (code == 25) {
            blink = false;
          } else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97) || code == 39) {
            fg = code == 39 ? -1 : code, fgRgb = -1;
          } else if ((code >= 40 && code <= 47) || (code >= 100 && code <= 107) || code == 49) {
            bg = code == 49 ? -1 : code, bgRgb = -1;
          }
        }
      }
      i = end + 1;
    } else {
      // The lead byte of a UTF-8 character tells its length: 0xE2 means 3 bytes, kept together as
      // one glyph.
      std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      rows.back().push_back(PaneCell{escaped.substr(i, len), fg, bg, blink, fgRgb, bgRgb});
      i += len;
    }
  }
  return rows;
}
