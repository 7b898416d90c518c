// Screen cells for tests, read and written straight in video memory.
#include "tests/support/screen_cells.h"

#include "platform/pc/video_adapter.h"

namespace {

// Turns 1-based positions into the address of the cell's character byte; the attribute is the byte
// after it. The casts keep eight bits, so column 0 would become 255 and not an error.
std::uint32_t Address(int column, int row) {
  return CellAddress(0, static_cast<std::uint8_t>(column - 1), static_cast<std::uint8_t>(row - 1));
}

}  // namespace

std::uint8_t CharAt(int column, int row) { return *VideoBytes(Address(column, row), 1); }
std::uint8_t AttrAt(int column, int row) { return *VideoBytes(Address(column, row) + 1, 1); }

// The null test must come before the bytes are read: it is what turns a position without a cell
// into the zero cell.
Cell CellAt(int column, int row) {
  const std::uint8_t* p = CellPointer(0, static_cast<std::uint8_t>(column - 1),
                                      static_cast<std::uint8_t>(row - 1));
  return p ? Cell{p[0], p[1]} : Cell{};
}

// Both ends are included; from greater than to gives an empty string.
std::string RowText(int row, int from, int to) {
  std::string text;
  for (int column = from; column <= to; ++column) text += static_cast<char>(CharAt(column, row));
  return text;
}

// Trims spaces alone, so zero characters at the end stay. A row of spaces gives an empty string.
std::string RowText(int row) {
  std::string s;
  for (int column = 1; column <= Adapter.Columns; ++column)
    s += static_cast<char>(CellAt(column, row).Char);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Nothing is subtracted here: PageCharAt(0, 4, 2) reads the cell that CharAt(5, 3) reads.
std::uint8_t PageCharAt(std::uint8_t page, int column, int row) {
  return *VideoBytes(
      CellAddress(page, static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row)), 1);
}

std::uint8_t PageAttrAt(std::uint8_t page, int column, int row) {
  return *VideoBytes(
      CellAddress(page, static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row)) + 1, 1);
}

// Follows the active page, while CharAt and CellAt read page 0; they see this write, one column
// and row higher, when page 0 is active.
void PutCell(int column, int row, std::uint8_t character, std::uint8_t attribute) {
  std::uint32_t cell = CellAddress(Adapter.ActivePage, static_cast<std::uint8_t>(column),
                                   static_cast<std::uint8_t>(row));
  *VideoBytes(cell, 1) = character;
  *VideoBytes(cell + 1, 1) = attribute;
}

void PutText(int column, int row, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    *VideoBytes(CellAddress(Adapter.ActivePage, static_cast<std::uint8_t>(column + i),
                            static_cast<std::uint8_t>(row)),
                1) = static_cast<std::uint8_t>(text[i]);
}

// A copy, so later drawing leaves it unchanged. The explicit length keeps zero bytes.
std::string ScreenBytes() {
  return std::string(reinterpret_cast<const char*>(VideoBytes(0, sizeof Adapter.Memory)),
                     sizeof Adapter.Memory);
}

// The snapshot begins at video address 0, so an address serves as an index into it.
Cell SnapshotCell(const std::string& screen, int column, int row) {
  std::uint32_t i = Address(column, row);
  return Cell{static_cast<std::uint8_t>(screen[i]), static_cast<std::uint8_t>(screen[i + 1])};
}

void FillPattern() {
  for (int y = 1; y <= Adapter.Rows; ++y)
    for (int x = 1; x <= Adapter.Columns; ++x) {
      std::uint8_t* p = CellPointer(0, static_cast<std::uint8_t>(x - 1), static_cast<std::uint8_t>(y - 1));
      // Characters run from '!' to 'z', never a space, so a wiped cell shows. At (1, 1) the sum is
      // 20, which gives '5'. Along a row they repeat only after 90 columns.
      p[0] = static_cast<std::uint8_t>('!' + (x * 7 + y * 13) % 90);
      // Attributes run from 1 to 127, never 0; at (1, 1) it is 5.
      p[1] = static_cast<std::uint8_t>((x + y * 3) % 127 + 1);
    }
}
