// Saving and restoring rectangles of screen cells, and clearing one. A saved
// rectangle is its cells row by row from the top-left, two bytes each,
// character then attribute, whichever way it was saved, so a buffer saved
// one way can be put back the other.
#include <cstring>

#include "platform/io/console.h"
#include "platform/pc/video_adapter.h"
#include "vevede/vevede.h"
#include "vevede/video_calls.h"

namespace {

// Straight into video memory unless the console avoids it, or waits for
// retrace to avoid snow; then the BIOS, cell by cell.
bool DirectWay() { return Console.DirectVideo && !Console.RetraceWait; }

std::uint16_t CellOffset(int x, int y) {
  return static_cast<std::uint16_t>(((y - 1) * WindowManager.ScreenWidth + (x - 1)) * 2);
}

// The cells of row y from x1 to x2 in video memory, where they lie there
// side by side as the cell offsets count them; null where an offset wraps
// round or a cell lies outside the memory (those are taken one by one).
std::uint8_t* DirectRow(std::uint16_t segment, int x1, int x2, int y) {
  std::uint16_t first = CellOffset(x1, y), last = CellOffset(x2, y);
  if (last < first || std::uint32_t(last - first) != std::uint32_t(x2 - x1) * 2) return nullptr;
  long index = long(segment) * 16 + first - 0xB0000L;
  if (index < 0) return nullptr;
  return VideoBytes(std::uint32_t(index), std::uint32_t(x2 - x1 + 1) * 2);
}

void SetBiosCursor(std::uint8_t page, std::uint8_t row, std::uint8_t column) {
  Registers r{};
  r.AH = 0x02;
  r.BH = page;
  r.DH = row;
  r.DL = column;
  VideoInterrupt(r);
}

// Visits the rectangle's cells row by row from the top-left, the order of a
// save buffer.
template <typename Visit>
void EachCell(int x1, int y1, int x2, int y2, Visit visit) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) visit(x, y);
}

// The direct walk of a rectangle, in the order of a save buffer: a row whose
// cells lie side by side in video memory is visited whole (its cells and
// their bytes), any other row cell by cell.
template <typename Row, typename Visit>
void EachDirectRow(std::uint16_t segment, int x1, int y1, int x2, int y2, Row row, Visit visit) {
  for (int y = y1; y <= y2; ++y) {
    if (std::uint8_t* cells = DirectRow(segment, x1, x2, y))
      row(cells, std::size_t(x2 - x1 + 1) * 2);
    else
      EachCell(x1, y, x2, y, visit);
  }
}

// The same walk through the BIOS: the cursor of the active page is put on
// each cell in turn and back where it was at the end.
template <typename Visit>
void EachCellThroughBios(int x1, int y1, int x2, int y2, Visit visit) {
  std::uint8_t page = ActivePage();
  Registers kept = ReadCursor(page);
  EachCell(x1, y1, x2, y2, [&](int x, int y) {
    SetBiosCursor(page, static_cast<std::uint8_t>(y - 1), static_cast<std::uint8_t>(x - 1));
    visit(page);
  });
  SetBiosCursor(page, kept.DH, kept.DL);
}

}  // namespace

std::uint32_t SaveBufferBytes(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2) {
  if (x2 < x1 || y2 < y1) return 0;
  return static_cast<std::uint32_t>(x2 - x1 + 1) * static_cast<std::uint32_t>(y2 - y1 + 1) * 2;
}

std::uint16_t SaveBufferSize(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2) {
  return static_cast<std::uint16_t>((x2 - x1 + 1) * (y2 - y1 + 1) * 2);
}

void SaveScreenRect(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2,
                    std::uint8_t* buffer) {
  if (DirectWay()) {
    std::uint16_t segment = VideoSegment();
    EachDirectRow(
        segment, x1, y1, x2, y2,
        [&](const std::uint8_t* cells, std::size_t bytes) {
          std::memcpy(buffer, cells, bytes);
          buffer += bytes;
        },
        [&](int x, int y) {
          std::uint16_t cell = ReadVideoWord(segment, CellOffset(x, y));
          *buffer++ = static_cast<std::uint8_t>(cell & 0xFF);
          *buffer++ = static_cast<std::uint8_t>(cell >> 8);
        });
    return;
  }
  EachCellThroughBios(x1, y1, x2, y2, [&](std::uint8_t page) {
    Registers r{};
    r.AH = 0x08;
    r.BH = page;
    VideoInterrupt(r);
    *buffer++ = r.AL;
    *buffer++ = r.AH;
  });
}

void RestoreScreenRect(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2,
                       const std::uint8_t* buffer) {
  if (DirectWay()) {
    std::uint16_t segment = VideoSegment();
    EachDirectRow(
        segment, x1, y1, x2, y2,
        [&](std::uint8_t* cells, std::size_t bytes) {
          std::memcpy(cells, buffer, bytes);
          buffer += bytes;
        },
        [&](int x, int y) {
          WriteVideoWord(segment, CellOffset(x, y),
                         static_cast<std::uint16_t>(buffer[0] | buffer[1] << 8));
          buffer += 2;
        });
    return;
  }
  EachCellThroughBios(x1, y1, x2, y2, [&](std::uint8_t page) {
    Registers r{};
    r.AH = 0x09;
    r.AL = buffer[0];
    r.BL = buffer[1];
    r.BH = page;
    r.CX = 1;
    VideoInterrupt(r);
    buffer += 2;
  });
}

void ClearRect(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2,
               std::uint8_t attr) {
  std::uint8_t keptAttr = Console.TextAttribute;
  int column = CursorColumn(), row = CursorRow();
  int wx1, wy1, wx2, wy2;
  GetConsoleWindow(wx1, wy1, wx2, wy2);
  SetConsoleWindow(x1, y1, x2, y2);
  SetTextAttribute(attr);
  ClearConsoleWindow();
  SetConsoleWindow(wx1, wy1, wx2, wy2);
  MoveCursor(column, row);
  SetTextAttribute(keptAttr);
}
