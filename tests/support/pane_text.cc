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
  std::vector<std::vector<PaneCell>> rows(1);
  int fg = -1, bg = -1;
  bool blink = false;
  for (std::size_t i = 0; i < escaped.size();) {
    unsigned char c = static_cast<unsigned char>(escaped[i]);
    if (c == '\n') {
      rows.emplace_back();
      ++i;
    } else if (c == 0x1B && i + 1 < escaped.size() && escaped[i + 1] == '[') {
      std::size_t end = escaped.find_first_of("ABCDEFGHJKSTfmhlsu", i + 2);
      if (end == std::string::npos) break;
      if (escaped[end] == 'm') {
        // No parameters means 0.
        std::string params = end > i + 2 ? escaped.substr(i + 2, end - i - 2) : std::string("0");
        std::size_t pos = 0;
        while (pos <= params.size()) {
          std::size_t semi = params.find(';', pos);
          if (semi == std::string::npos) semi = params.size();
          int code = std::atoi(params.substr(pos, semi - pos).c_str());
          if (code == 0) fg = bg = -1, blink = false;
          else if (code == 5) blink = true;
          else if (code == 25) blink = false;
          else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) fg = code;
          else if (code == 39) fg = -1;
          else if ((code >= 40 && code <= 47) || (code >= 100 && code <= 107)) bg = code;
          else if (code == 49) bg = -1;
          pos = semi + 1;
        }
      }
      i = end + 1;
    } else {
      std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      rows.back().push_back(PaneCell{escaped.substr(i, len), fg, bg, blink});
      i += len;
    }
  }
  return rows;
}
