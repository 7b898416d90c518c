// The emulated display adapter's state and its video memory.
#include "platform/pc/video_adapter.h"

#include <bit>
#include <cstring>

VideoAdapter Adapter;

void ResetAdapter(AdapterKind kind, bool colourDisplay, std::uint8_t mode, std::uint8_t columns,
                  std::uint8_t rows) {
  Adapter.Kind = kind;
  Adapter.ColourDisplay = colourDisplay;
  Adapter.Mode = mode;
  Adapter.Columns = columns;
  Adapter.Rows = rows;
  // A 40-column screen says nothing of what the 80-column modes would give.
  bool narrowMode = columns == 40;
  Adapter.ModeColumns = narrowMode ? 80 : columns;
  Adapter.ModeRows = narrowMode ? 25 : rows;
  Adapter.ActivePage = 0;
  std::memset(Adapter.CursorColumn, 0, sizeof Adapter.CursorColumn);
  std::memset(Adapter.CursorRow, 0, sizeof Adapter.CursorRow);
  Adapter.CursorType = 0x0607;
  FillVideoMemory(0x20, 0x07);
}

void FillVideoMemory(std::uint8_t character, std::uint8_t attribute) {
  Adapter.FillCharacter = character;
  Adapter.FillAttribute = attribute;
  Adapter.FilledPages = 0;
}

// `count` cells of one character and attribute side by side from `cells`.
static void FillCells(std::uint8_t* cells, std::uint32_t count, std::uint8_t character,
                      std::uint8_t attribute) {
  // The cell as memory holds it, character first, stored whole, so that the
  // loop becomes a few wide stores.
  std::uint16_t cell = std::endian::native == std::endian::little
                           ? std::uint16_t(character | attribute << 8)
                           : std::uint16_t(attribute | character << 8);
  std::uint16_t eight[8];
  for (std::uint16_t& c : eight) c = cell;
  std::uint32_t i = 0;
  for (; i + 8 <= count; i += 8) std::memcpy(cells + 2 * i, eight, sizeof eight);
  for (; i < count; ++i) std::memcpy(cells + 2 * i, &cell, 2);
}

constexpr std::uint32_t VideoPageShift = 12;  // 4 KiB: the system's page

// The pages of the bytes from index to last, each filled as the last fill
// left it if it was not reached since.
static void FillPagesOf(std::uint32_t index, std::uint32_t last) {
  for (std::uint32_t page = index >> VideoPageShift; page <= last >> VideoPageShift; ++page) {
    std::uint16_t bit = std::uint16_t(1u << page);
    if (Adapter.FilledPages & bit) continue;
    FillCells(Adapter.Memory + (page << VideoPageShift), (1u << VideoPageShift) / 2,
              Adapter.FillCharacter, Adapter.FillAttribute);
    Adapter.FilledPages |= bit;
  }
}

static inline std::uint8_t* Reach(std::uint32_t index, std::uint32_t length) {
  std::uint32_t last = index + length - 1;
  std::uint16_t wanted = std::uint16_t(((2u << (last >> VideoPageShift)) - 1) &
                                       ~((1u << (index >> VideoPageShift)) - 1));
  if ((Adapter.FilledPages & wanted) != wanted) FillPagesOf(index, last);
  return Adapter.Memory + index;
}

std::uint8_t* VideoBytes(std::uint32_t index, std::uint32_t length) {
  if (length == 0 || index >= sizeof Adapter.Memory || length > sizeof Adapter.Memory - index)
    return nullptr;
  return Reach(index, length);
}

// Pages are 2 KB (40 columns) or 4 KB apart, as the BIOS lays out 40x25 and
// 80x25 screens; a larger screen rounds its page up to whole units of that size.
static std::uint32_t PageBytes() {
  std::uint32_t unit = Adapter.Columns <= 40 ? 0x800 : 0x1000;
  std::uint32_t bytes = std::uint32_t(Adapter.Columns) * Adapter.Rows * 2;
  if (bytes == 0) bytes = 1;
  return (bytes + unit - 1) & ~(unit - 1);  // the unit is a power of two
}

std::uint16_t PageSegment(std::uint8_t page) {
  std::uint32_t segment = 0xB000 + page * (PageBytes() / 16);
  if (Adapter.Mode != 7) segment += 0x800;
  return std::uint16_t(segment);
}

// Counted from 0xB000 in full, not through the 16-bit segment: a page far
// past the memory must not wrap round into it.
std::uint32_t CellAddress(std::uint8_t page, std::uint8_t column, std::uint8_t row) {
  std::uint32_t base = (Adapter.Mode == 7 ? 0 : 0x8000) + page * PageBytes();
  return base + (std::uint32_t(row) * Adapter.Columns + column) * 2;
}

// The index into Memory of segment:offset, or -1 outside B000:0000-BFFF:000F.
static long MemoryIndex(std::uint16_t segment, std::uint16_t offset) {
  long linear = long(segment) * 16 + offset - 0xB0000L;
  return linear >= 0 && linear < long(sizeof Adapter.Memory) ? linear : -1;
}

std::uint8_t ReadVideoByte(std::uint16_t segment, std::uint16_t offset) {
  long i = MemoryIndex(segment, offset);
  return i < 0 ? 0xFF : *Reach(std::uint32_t(i), 1);  // no memory answers there
}

void WriteVideoByte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
  long i = MemoryIndex(segment, offset);
  if (i >= 0) *Reach(std::uint32_t(i), 1) = value;
}

std::uint16_t ReadVideoWord(std::uint16_t segment, std::uint16_t offset) {
  long i = MemoryIndex(segment, offset);
  if (i >= 0 && i + 1 < long(sizeof Adapter.Memory) && offset != 0xFFFF) {
    const std::uint8_t* cell = Reach(std::uint32_t(i), 2);
    return std::uint16_t(cell[0] | cell[1] << 8);
  }
  return ReadVideoByte(segment, offset) |
         std::uint16_t(ReadVideoByte(segment, std::uint16_t(offset + 1)) << 8);
}

void WriteVideoWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t cell) {
  WriteVideoByte(segment, offset, std::uint8_t(cell));
  WriteVideoByte(segment, std::uint16_t(offset + 1), std::uint8_t(cell >> 8));
}

std::uint8_t* CellPointer(std::uint8_t page, std::uint8_t column, std::uint8_t row) {
  if (column >= Adapter.Columns || row >= Adapter.Rows || page > 7) return nullptr;
  std::uint32_t i = CellAddress(page, column, row);
  return i + 1 < sizeof Adapter.Memory ? Reach(i, 2) : nullptr;
}

std::uint8_t* RowCells(std::uint8_t page, std::uint8_t row, std::uint8_t first, std::uint8_t last) {
  std::uint8_t* cells = CellPointer(page, first, row);
  return cells && CellPointer(page, last, row) ? cells : nullptr;
}

void FillRow(std::uint8_t page, std::uint8_t row, std::uint8_t first, std::uint8_t last,
             std::uint8_t character, std::uint8_t attribute) {
  if (last < first) return;
  if (std::uint8_t* cells = RowCells(page, row, first, last))
    return FillCells(cells, std::uint32_t(last - first + 1), character, attribute);
  for (int column = first; column <= last; ++column)
    if (std::uint8_t* cell = CellPointer(page, std::uint8_t(column), row)) {
      cell[0] = character;
      cell[1] = attribute;
    }
}

void SetAdapterChangeHook(void (*hook)()) { Adapter.ChangeHook = hook; }

void AdapterChanged() {
  if (Adapter.OpenBatches > 0 || Adapter.ChangeHook == nullptr) return;
  Adapter.ChangeHook();
}

AdapterBatch::AdapterBatch() { ++Adapter.OpenBatches; }

AdapterBatch::~AdapterBatch() {
  if (Adapter.OpenBatches > 0) --Adapter.OpenBatches;
  AdapterChanged();
}

void ResetAdapterState() {
  ResetAdapter();
  Adapter.ChangeHook = nullptr;
  Adapter.OpenBatches = 0;
}
