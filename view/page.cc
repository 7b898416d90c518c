// The page rules: how each byte of a display file changes the page.
#include "view/page.h"

#include <cctype>

#include "platform/host/cp437.h"

namespace {

enum class Code { None, Partial, Colour, Clear, Pause };

bool IsHex(std::uint8_t c) { return std::isxdigit(c) != 0; }

int HexValue(std::uint8_t c) {
  return c <= '9' ? c - '0' : (std::toupper(c) - 'A' + 10);
}

// Whether held bytes (starting with "@") are a code, the start of one, or
// neither. "@C" may still become either a colour code or "@CLS@".
Code MatchCode(const std::string& held) {
  std::size_t n = held.size();
  bool colour = true;
  for (std::size_t i = 1; i < n && colour; ++i)
    colour = i < 3 ? IsHex(std::uint8_t(held[i])) : (i == 3 && held[i] == '@');
  if (colour && n == 4) return Code::Colour;
  bool partial = colour;
  for (const char* word : {"CLS@", "PAUSE@"}) {
    std::size_t length = std::char_traits<char>::length(word);
    if (n - 1 > length) continue;
    bool match = true;
    for (std::size_t i = 1; i < n && match; ++i)
      match = std::toupper(std::uint8_t(held[i])) == word[i - 1];
    if (!match) continue;
    if (n - 1 == length) return word[0] == 'C' ? Code::Clear : Code::Pause;
    partial = true;
  }
  return partial ? Code::Partial : Code::None;
}

void FillBlank(std::uint8_t* cells, std::size_t count, std::uint8_t attribute) {
  for (std::size_t i = 0; i < count; ++i) {
    cells[2 * i] = ' ';
    cells[2 * i + 1] = attribute;
  }
}

void ClearPage(Page& page) {
  page.Blocks.clear();
  page.Blocks.shrink_to_fit();
  page.Rows = 0;
  page.Column = 0;
  page.Row = 0;
  page.WrapPending = false;
  page.BlankAttribute = page.Attribute;
  FillBlank(page.BlankRow.data(), PageColumns, page.BlankAttribute);
}

std::uint8_t* WritableCell(Page& page, std::size_t row, int column) {
  std::size_t block = row / PageRowsPerBlock;
  if (block >= page.Blocks.size()) page.Blocks.resize(block + 1);
  std::unique_ptr<std::uint8_t[]>& cells = page.Blocks[block];
  if (!cells) {
    cells.reset(new std::uint8_t[PageRowsPerBlock * PageRowBytes]);
    FillBlank(cells.get(), PageRowsPerBlock * PageColumns, page.BlankAttribute);
  }
  return cells.get() + (row % PageRowsPerBlock) * PageRowBytes + std::size_t(column) * 2;
}

void PutGlyph(Page& page, std::uint8_t glyph) {
  if (page.WrapPending) {
    page.Column = 0;
    ++page.Row;
    page.WrapPending = false;
  }
  std::uint8_t* cell = WritableCell(page, page.Row, page.Column);
  cell[0] = glyph;
  cell[1] = page.Attribute;
  if (page.Row >= page.Rows) page.Rows = page.Row + 1;
  if (page.Column == PageColumns - 1)
    page.WrapPending = true;
  else
    ++page.Column;
}

void AddByte(Page& page, std::uint8_t byte);

// The held "@" is an ordinary glyph; what followed it is read again.
void ReleaseHeld(Page& page) {
  std::string rest = page.Held.substr(1);
  page.Held.clear();
  PutGlyph(page, '@');
  for (char c : rest) AddByte(page, std::uint8_t(c));
}

void AddByte(Page& page, std::uint8_t byte) {
  if (page.Ended) return;
  if (!page.Held.empty()) {
    page.Held += char(byte);
    switch (MatchCode(page.Held)) {
      case Code::Partial:
        return;
      case Code::Colour:
        page.Attribute =
            std::uint8_t(HexValue(std::uint8_t(page.Held[1])) << 4 | HexValue(std::uint8_t(page.Held[2])));
        break;
      case Code::Clear:
        ClearPage(page);
        break;
      case Code::Pause:
        break;
      case Code::None:
        ReleaseHeld(page);
        return;
    }
    page.Held.clear();
    return;
  }
  switch (byte) {
    case '@':
      page.Held.push_back(char(byte));  // Held is empty here
      break;
    case 0x1A:
      page.Ended = true;
      break;
    case '\r':
      page.Column = 0;
      page.WrapPending = false;
      break;
    case '\n':
      ++page.Row;
      page.WrapPending = false;
      break;
    default:
      PutGlyph(page, byte);
  }
}

}  // namespace

void StartPage(Page& page) {
  page = Page{};
  ClearPage(page);
}

void AddPageBytes(Page& page, const std::uint8_t* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count && !page.Ended; ++i) AddByte(page, bytes[i]);
}

void EndPageInput(Page& page) {
  while (!page.Held.empty()) ReleaseHeld(page);
}

const std::uint8_t* PageRow(const Page& page, std::size_t row) {
  std::size_t block = row / PageRowsPerBlock;
  if (block >= page.Blocks.size() || !page.Blocks[block]) return page.BlankRow.data();
  return page.Blocks[block].get() + (row % PageRowsPerBlock) * PageRowBytes;
}

bool ShowsNothing(std::uint8_t glyph, std::uint8_t attribute, bool ice) {
  return IsBlankGlyph(glyph) && BackgroundColour(attribute, ice) == 0;
}

int ShownCells(const std::uint8_t* cells, bool ice) {
  int count = PageColumns;
  while (count > 0 && ShowsNothing(cells[2 * count - 2], cells[2 * count - 1], ice)) --count;
  return count;
}
