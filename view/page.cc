// The page rules: how each byte of a display file changes the page.
//
// A block of bytes is followed in two sweeps. The first looks only at the
// "@" codes, to find the block's last "@CLS@" and the attribute it leaves:
// what comes before that is thrown away, so none of its glyphs is placed.
// The second places what follows it, a run of plain bytes at a time.
#include "view/page.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/base/ascii.h"
#include "platform/host/cp437.h"

namespace {

enum class Code { None, Partial, Colour, Clear, Pause };

// A code starting at an "@": what it is and how many bytes it takes.
struct CodeMatch {
  Code Kind = Code::None;
  std::size_t Length = 0;
};

// The longest code, "@PAUSE@".
constexpr std::size_t LongestCode = 7;

bool IsHex(std::uint8_t c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }

int HexValue(std::uint8_t c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// Whether the count bytes from p (p[0] is "@") are a word's code, or could
// still become it.
bool WordMatches(const std::uint8_t* p, std::size_t count, const char* word, std::size_t length,
                 bool& partial) {
  std::size_t n = std::min(count - 1, length);
  for (std::size_t i = 0; i < n; ++i)
    if (AsciiUpper(p[1 + i]) != std::uint8_t(word[i])) return false;
  if (n == length) return true;
  partial = true;
  return false;
}

// The code at p[0] == "@", given the count bytes that are there. No complete
// code is the start of another, so the first that matches is the one. Partial:
// the bytes run out while one could still match.
CodeMatch MatchCode(const std::uint8_t* p, std::size_t count) {
  bool partial = false;
  bool colour = true;
  for (std::size_t i = 1; i < 4 && colour; ++i) {
    if (i >= count) {
      partial = true;
      break;
    }
    colour = i < 3 ? IsHex(p[i]) : p[i] == '@';
  }
  if (colour && !partial) return {Code::Colour, 4};
  if (WordMatches(p, count, "CLS@", 4, partial)) return {Code::Clear, 5};
  if (WordMatches(p, count, "PAUSE@", 6, partial)) return {Code::Pause, 7};
  return {partial ? Code::Partial : Code::None, 0};
}

std::uint8_t ColourOf(const std::uint8_t* code) {
  return std::uint8_t(HexValue(code[1]) << 4 | HexValue(code[2]));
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

std::uint8_t* WritableRow(Page& page, std::size_t row) {
  std::size_t block = row / PageRowsPerBlock;
  if (block >= page.Blocks.size()) page.Blocks.resize(block + 1);
  std::unique_ptr<std::uint8_t[]>& cells = page.Blocks[block];
  if (!cells) {
    cells.reset(new std::uint8_t[PageRowsPerBlock * PageRowBytes]);
    FillBlank(cells.get(), PageRowsPerBlock * PageColumns, page.BlankAttribute);
  }
  return cells.get() + (row % PageRowsPerBlock) * PageRowBytes;
}

// Cells of one attribute from glyphs: four at a time, each glyph spread
// to the low byte of a 16-bit lane beside the attribute, where the byte
// order allows.
void FillCells(std::uint8_t* cells, const std::uint8_t* glyphs, std::size_t count, std::uint8_t attribute) {
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t attributes = std::uint64_t(attribute) * 0x0100010001000100u;
    for (; i + 4 <= count; i += 4) {
      std::uint32_t four;
      std::memcpy(&four, glyphs + i, 4);
      std::uint64_t spread = four;
      spread = (spread | spread << 16) & 0x0000FFFF0000FFFFu;
      spread = (spread | spread << 8) & 0x00FF00FF00FF00FFu;
      spread |= attributes;
      std::memcpy(cells + 2 * i, &spread, 8);
    }
  }
  for (; i < count; ++i) {
    cells[2 * i] = glyphs[i];
    cells[2 * i + 1] = attribute;
  }
}

// Glyphs one after another from the cursor, each row's share written at
// once. A glyph in the last column leaves the cursor there (WrapPending).
void PutGlyphs(Page& page, const std::uint8_t* glyphs, std::size_t count) {
  while (count > 0) {
    if (page.WrapPending) {
      page.Column = 0;
      ++page.Row;
      page.WrapPending = false;
    }
    std::size_t room = std::size_t(PageColumns - page.Column);
    std::size_t n = std::min(count, room);
    FillCells(WritableRow(page, page.Row) + std::size_t(page.Column) * 2, glyphs, n, page.Attribute);
    if (page.Row >= page.Rows) page.Rows = page.Row + 1;
    if (n == room) {
      page.Column = PageColumns - 1;
      page.WrapPending = true;
    } else {
      page.Column += int(n);
    }
    glyphs += n;
    count -= n;
  }
}

// The bytes that are not glyphs: "@" may start a code, CR and LF move the
// cursor. 0x1A never reaches the sweeps: the block is cut short before it.
struct SpecialBytes {
  bool Is[256] = {};
  constexpr SpecialBytes() { Is[std::uint8_t('@')] = Is[std::uint8_t('\r')] = Is[std::uint8_t('\n')] = true; }
};
constexpr SpecialBytes Special;

// A high bit in each byte of word that is zero; the lowest marked byte is
// the first zero byte, those above it may be marked falsely.
constexpr std::uint64_t ZeroBytes(std::uint64_t word) {
  return (word - 0x0101010101010101u) & ~word & 0x8080808080808080u;
}

// The first special byte of [from, stop), or stop: eight bytes at a time
// where the byte order allows.
std::size_t PlainRunEnd(const std::uint8_t* bytes, std::size_t from, std::size_t stop) {
  std::size_t i = from;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t Ones = 0x0101010101010101u;
    for (; i + 8 <= stop; i += 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes + i, 8);
      std::uint64_t marks = ZeroBytes(word ^ ('@' * Ones)) | ZeroBytes(word ^ ('\r' * Ones)) |
                            ZeroBytes(word ^ ('\n' * Ones));
      if (marks) return i + std::size_t(std::countr_zero(marks)) / 8;
    }
  }
  while (i < stop && !Special.Is[bytes[i]]) ++i;
  return i;
}

// Where the bytes up to the last "@CLS@" of [from, count) end, and the
// attribute then current; false when the bytes hold none. A code that the
// bytes leave unfinished is the second sweep's.
bool FindLastClear(const Page& page, const std::uint8_t* bytes, std::size_t from, std::size_t count,
                   std::size_t& end, std::uint8_t& attribute) {
  bool found = false;
  std::uint8_t current = page.Attribute;
  std::size_t i = from;
  while (i < count) {
    const void* at = std::memchr(bytes + i, '@', count - i);
    if (!at) break;
    i = std::size_t(static_cast<const std::uint8_t*>(at) - bytes);
    CodeMatch code = MatchCode(bytes + i, count - i);
    if (code.Kind == Code::Partial) break;
    if (code.Kind == Code::Colour) current = ColourOf(bytes + i);
    if (code.Kind == Code::Clear) {
      found = true;
      end = i + code.Length;
      attribute = current;
    }
    i += code.Kind == Code::None ? 1 : code.Length;
  }
  return found;
}

// Follows the rules for every byte or code that starts in [from, stop) of
// the count bytes, and returns where it stopped: past stop when a code
// starting before it runs on. A code that the bytes leave unfinished is
// held for the next bytes, and all of them are taken.
std::size_t Follow(Page& page, const std::uint8_t* bytes, std::size_t from, std::size_t stop,
                   std::size_t count) {
  std::size_t i = from;
  while (i < stop) {
    std::size_t run = PlainRunEnd(bytes, i, stop);
    PutGlyphs(page, bytes + i, run - i);
    i = run;
    if (i >= stop) break;
    switch (bytes[i]) {
      case '\r':
        page.Column = 0;
        page.WrapPending = false;
        ++i;
        break;
      case '\n':
        ++page.Row;
        page.WrapPending = false;
        ++i;
        break;
      default: {  // '@'
        CodeMatch code = MatchCode(bytes + i, count - i);
        switch (code.Kind) {
          case Code::Partial:
            page.Held.assign(reinterpret_cast<const char*>(bytes + i), count - i);
            return count;
          case Code::None:
            PutGlyphs(page, bytes + i, 1);
            ++i;
            continue;
          case Code::Colour:
            page.Attribute = ColourOf(bytes + i);
            break;
          case Code::Clear:
            ClearPage(page);
            break;
          case Code::Pause:
            break;
        }
        i += code.Length;
      }
    }
  }
  return i;
}

// A code held from the last bytes, finished (or found not to be one) with
// the first of these: the held bytes and enough of the new ones to settle
// any code that starts among the held ones. Returns how many of the new
// bytes were taken.
std::size_t SettleHeld(Page& page, const std::uint8_t* bytes, std::size_t count) {
  std::uint8_t joined[2 * LongestCode];
  std::size_t held = page.Held.size();
  std::size_t taken = std::min(count, LongestCode);
  std::memcpy(joined, page.Held.data(), held);
  std::memcpy(joined + held, bytes, taken);
  page.Held.clear();
  std::size_t end = Follow(page, joined, 0, held, held + taken);
  return end - held;
}

// The end of the input: a code left unfinished is ordinary text. After its
// "@" it holds only letters and digits, so all of it is glyphs.
void ReleaseHeld(Page& page) {
  std::string held;
  held.swap(page.Held);
  PutGlyphs(page, reinterpret_cast<const std::uint8_t*>(held.data()), held.size());
}

}  // namespace

void StartPage(Page& page) {
  page = Page{};
  ClearPage(page);
}

void AddPageBytes(Page& page, const std::uint8_t* bytes, std::size_t count) {
  if (page.Ended) return;
  // A 0x1A ends the file, a code unfinished before it too.
  const void* end = std::memchr(bytes, 0x1A, count);
  if (end) count = std::size_t(static_cast<const std::uint8_t*>(end) - bytes);
  std::size_t from = page.Held.empty() ? 0 : SettleHeld(page, bytes, count);
  std::size_t clearEnd = 0;
  std::uint8_t attribute = 0;
  if (from < count && FindLastClear(page, bytes, from, count, clearEnd, attribute)) {
    page.Attribute = attribute;
    ClearPage(page);
    from = clearEnd;
  }
  if (from < count) Follow(page, bytes, from, count, count);
  if (end) {
    ReleaseHeld(page);
    page.Ended = true;
  }
}

void EndPageInput(Page& page) { ReleaseHeld(page); }

const std::uint8_t* PageRow(const Page& page, std::size_t row) {
  std::size_t block = row / PageRowsPerBlock;
  if (block >= page.Blocks.size() || !page.Blocks[block]) return page.BlankRow.data();
  return page.Blocks[block].get() + (row % PageRowsPerBlock) * PageRowBytes;
}

bool ShowsNothing(std::uint8_t glyph, std::uint8_t attribute, bool ice) {
  return IsBlankGlyph(glyph) && BackgroundColour(attribute, ice) == 0;
}

int ShownCells(const std::uint8_t* cells, bool ice) {
  // Whether each attribute has a black background, under each colour rule:
  // asked of every trailing cell of every row.
  struct BlackBackgrounds {
    bool Is[2][256];
    BlackBackgrounds() {
      for (int a = 0; a < 256; ++a)
        for (int ice = 0; ice < 2; ++ice) Is[ice][a] = BackgroundColour(std::uint8_t(a), ice != 0) == 0;
    }
  };
  static const BlackBackgrounds Black;
  const bool* black = Black.Is[ice ? 1 : 0];
  int count = PageColumns;
  // A row's tail is mostly one blank cell again and again: four at a time.
  if (IsBlankGlyph(cells[PageRowBytes - 2]) && black[cells[PageRowBytes - 1]]) {
    std::uint8_t four[8];
    for (int i = 0; i < 8; i += 2) std::memcpy(four + i, cells + PageRowBytes - 2, 2);
    while (count >= 4 && std::memcmp(cells + 2 * (count - 4), four, 8) == 0) count -= 4;
  }
  while (count > 0 && IsBlankGlyph(cells[2 * count - 2]) && black[cells[2 * count - 1]]) --count;
  return count;
}
