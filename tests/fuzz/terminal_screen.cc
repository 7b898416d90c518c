// The terminal model of the view's fuzz target: a strict reader of the
// view's output.
#include "tests/fuzz/terminal_screen.h"

#include <charconv>

#include "tests/fuzz/fuzz_support.h"

namespace {

// ANSI numbers its colours red-green-blue from bit 0, the PC blue-green-red.
int PcColour(int ansi) { return (ansi & 1) << 2 | (ansi & 2) | (ansi & 4) >> 2; }

// A decimal parameter without sign or leading zero; -1 when it is none.
int Parameter(std::string_view text) {
  // Five digits cannot overflow an int. from_chars would accept a minus sign, but none gets here:
  // Feed passes on only bytes 0x30 to 0x3F.
  if (text.empty() || text[0] == '0' || text.size() > 5) return -1;
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : -1;
}

// The parameters between ';'.
std::vector<std::string_view> Split(std::string_view text) {
  // Empty text still gives one empty part, so Feed may read p[0] without asking. Neighbouring
  // semicolons give an empty part too, which Parameter turns into -1.
  std::vector<std::string_view> parts;
  for (;;) {
    std::size_t semicolon = text.find(';');
    parts.push_back(text.substr(0, semicolon));
    if (semicolon == std::string_view::npos) return parts;
    text.remove_prefix(semicolon + 1);
  }
}

// The length of the UTF-8 sequence at the start of bytes if it is one whole,
// shortest-form code point that prints (no C0 or C1 control, no DEL, no
// surrogate); 0 otherwise.
std::size_t PrintableUtf8(std::string_view bytes) {
  // The first byte is read without a check, so bytes must not be empty; the loop in Feed sees to
  // that.
  auto byte = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  unsigned lead = byte(0);
  std::size_t length;
  unsigned codePoint;
  if (lead < 0x80) {
    return lead >= 0x20 && lead != 0x7F ? 1 : 0;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    codePoint = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    codePoint = lead & 0x07;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    codePoint = codePoint << 6 | (byte(i) & 0x3F);
  }
  // Indexed by length, the lowest code point that needs that many bytes. C1 81 decodes to 0x41,
  // below 0x80, and is refused as overlong.
  static const unsigned shortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (codePoint < shortest[length] || codePoint > 0x10FFFF) return 0;
  // Below 0xA0 only the C1 controls are left at this point, as single bytes returned earlier and
  // the shortest-form test removed the rest.
  if ((codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint < 0xA0) return 0;
  return length;
}

}  // namespace

// Everything goes back to unknown, so the output fed next must turn autowrap off and place the
// cursor before its first glyph.
void TerminalScreen::Start(int columns, int rows, bool utf8) {
  *this = TerminalScreen{};
  Columns = columns;
  Rows = rows;
  Utf8 = utf8;
  Cells.assign(std::size_t(columns) * rows, Cell{});
}

// State carries over from one call to the next, but a sequence or a UTF-8 glyph has to lie whole
// within one call; a part at the end of bytes is a failure.
void TerminalScreen::Feed(std::string_view bytes) {
  std::size_t i = 0;
  // Holds i by reference, so the message shows the place reached, with up to 24 bytes on each
  // side. Fail does not return, so the code after a failed check may rely on the condition.
  auto fail = [&bytes, &i](const char* what) {
    std::size_t from = i < 24 ? 0 : i - 24;
    Fail("terminal output at byte %zu: %s (\"%s\" before it, \"%s\" from it)", i, what,
         Escaped(bytes.substr(from, i - from)).c_str(), Escaped(bytes.substr(i, 24)).c_str());
  };
  while (i < bytes.size()) {
    if (bytes[i] == '\x1b') {
      if (i + 1 >= bytes.size() || bytes[i + 1] != '[') fail("an escape that is no CSI sequence");
      // Parameter bytes are 0x30 to 0x3F and the final byte must follow them directly; an
      // intermediate byte such as a space ends up in the failure below.
      std::size_t end = i + 2;
      while (end < bytes.size() && bytes[end] >= 0x30 && bytes[end] <= 0x3F) ++end;
      if (end >= bytes.size() || bytes[end] < 0x40 || bytes[end] > 0x7E)
        fail("a sequence cut short");
      std::string_view parameters = bytes.substr(i + 2, end - (i + 2));
      char final = bytes[end];
      std::vector<std::string_view> p = Split(parameters);
      if (final == 'l' || final == 'h') {
        if (parameters == "?7")
          Autowrap = final == 'h';
        else if (parameters == "?25")
          CursorVisible = final == 'h';
        else
          fail("a mode the view never sets");
      } else if (final == 'm' && parameters == "0") {
        Attribute = -1;
      } else if (final == 'm' && p[0] == "0" && (p.size() == 3 || (p.size() == 4 && p[3] == "5"))) {
        // A malformed number comes back as -1 and falls outside both ranges. Example: 0;93;41 is
        // ANSI colour 3, PC colour 6, bright 14, on ANSI 1, PC 4, so the attribute is 0x4E; a
        // trailing 5 adds the blink bit and makes it 0xCE.
        int fg = Parameter(p[1]), bg = Parameter(p[2]);
        bool bright = fg >= 90 && fg <= 97;
        if (!(bright || (fg >= 30 && fg <= 37)) || bg < 40 || bg > 47) fail("colours out of range");
        Attribute = (PcColour(fg - (bright ? 90 : 30)) | (bright ? 8 : 0)) |
                    PcColour(bg - 40) << 4 | (p.size() == 4 ? 0x80 : 0);
      } else if (final == 'H' && parameters.empty()) {
        CursorColumn = CursorRow = 0;
      } else if (final == 'H' && p.size() == 2) {
        int row = Parameter(p[0]), column = Parameter(p[1]);
        // The terminal counts from 1 and Cells from 0, hence the subtraction below. A malformed
        // number, -1, fails here as well.
        if (row < 1 || row > Rows || column < 1 || column > Columns)
          fail("a move outside the terminal");
        CursorColumn = column - 1;
        CursorRow = row - 1;
      } else if (final == 'J' && parameters == "2") {
        // Clears the cells only: cursor and colours in force stay, and the cleared cells take the
        // terminal's own colours, not the current ones.
        Cells.assign(Cells.size(), Cell{});
      } else {
        fail("a sequence the view never sends");
      }
      i = end + 1;
      continue;
    }
    std::size_t length;
    if (Utf8) {
      length = PrintableUtf8(bytes.substr(i));
    } else {
      unsigned char c = static_cast<unsigned char>(bytes[i]);
      length = c >= 0x20 && c < 0x7F ? 1 : 0;
    }
    if (length == 0)
      fail(Utf8 ? "a byte that is no printable UTF-8" : "a byte that is no printable ASCII");
    // Unknown, -1, fails just like on: only an explicit ESC[?7l allows drawing.
    if (Autowrap != 0) fail("a glyph drawn while autowrap is not off");
    if (CursorColumn < 0 || CursorRow < 0) fail("a glyph drawn where the cursor is not known");
    // The index stays in range because moves are checked against the size and the advance below
    // stops at the last column.
    Cell& cell = Cells[std::size_t(CursorRow) * Columns + CursorColumn];
    // At most four bytes, which fills Glyph without a terminator; Length tells how many count, and
    // bytes of an earlier, longer glyph may remain behind them.
    bytes.copy(cell.Glyph, length, i);
    cell.Length = int(length);
    cell.Attribute = Attribute;
    if (CursorColumn + 1 < Columns) ++CursorColumn;
    i += length;
  }
}
