// The text console on page 0: window, cursor, attribute and text output.
#include "platform/console.h"

#include <cstring>

#include "platform/bios_video.h"
#include "platform/break_signals.h"
#include "platform/terminal_view.h"
#include "platform/video_adapter.h"

// Text goes into page 0's cells inside a window, and the cursor lives in the shared Adapter state,
// not here. ConsoleStartup takes the mode, attribute and screen size from the adapter and must run
// before output if the window is to match the screen. ConsoleWrite passes text to
// ConsoleWriteUnchecked, which places each character with PutCell, wraps and scrolls within the
// window, then stores the cursor and refreshes the terminal view once. Callers count columns and
// rows from 1, the stored corners from 0.
std::uint8_t TextAttribute = 0x07;
bool ConsoleDirectVideo = true;
bool ConsoleRetraceWait = false;

// The window's corners, 0-based screen columns and rows, inclusive.
static int WindowLeft = 0, WindowTop = 0, WindowRight = 79, WindowBottom = 24;

static Registers Call(std::uint8_t ah, std::uint8_t al = 0) {
  Registers r{};
  r.AH = ah;
  r.AL = al;
  VideoInterrupt(r);
  return r;
}

void ConsoleStartup() {
  Registers r = Call(0x0F);
  std::uint8_t mode = r.AL & 0x7F;
  // Text modes 0 to 3 and 7 are kept. Any other is replaced by mode 3 before the cell and the
  // screen size are read, so that both belong to the new mode.
  if (mode > 3 && mode != 7) {
    Call(0x00, 3);
    mode = 3;
  }
  Registers cell{};
  cell.AH = 0x08;
  cell.BH = Call(0x0F).BH;
  VideoInterrupt(cell);
  // Output continues in the colours found at the cursor, without the blink bit: 0x9F becomes 0x1F.
  TextAttribute = cell.AH & 0x7F;
  ConsoleDirectVideo = true;
  bool colourText = mode <= 3;
  ConsoleRetraceWait =
      colourText && Adapter.Kind != AdapterKind::Ega && Adapter.Kind != AdapterKind::Vga;
  WindowLeft = 0;
  WindowTop = 0;
  WindowRight = Adapter.Columns - 1;
  WindowBottom = Adapter.Rows - 1;
}

// Colours from 16 up set the blink bit, lower ones clear it; the background stays. With attribute
// 0x17, colour 20 gives 0x94.
void SetTextColour(std::uint8_t colour) {
  if (colour < 16)
    TextAttribute = std::uint8_t((TextAttribute & 0x70) | colour);
  else
    TextAttribute = std::uint8_t((TextAttribute & 0x70) | (colour & 0x0F) | 0x80);
}

void SetTextBackground(std::uint8_t colour) {
  TextAttribute = std::uint8_t((TextAttribute & 0x8F) | ((colour & 0x07) << 4));
}

static void SetPageZeroCursor(int column, int row) {
  Adapter.CursorColumn[0] = std::uint8_t(column);
  Adapter.CursorRow[0] = std::uint8_t(row);
}

// Corners out of order or off the screen change nothing, not even the cursor.
void SetConsoleWindow(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x1 > x2 || y1 > y2 || x2 > Adapter.Columns || y2 > Adapter.Rows)
    return;
  WindowLeft = x1 - 1;
  WindowTop = y1 - 1;
  WindowRight = x2 - 1;
  WindowBottom = y2 - 1;
  SetPageZeroCursor(WindowLeft, WindowTop);
  RefreshTerminalView();
}

void GetConsoleWindow(int& x1, int& y1, int& x2, int& y2) {
  x1 = WindowLeft + 1;
  y1 = WindowTop + 1;
  x2 = WindowRight + 1;
  y2 = WindowBottom + 1;
}

static void FillWindowRows(int fromRow, int toRow, std::uint8_t attribute) {
  for (int row = fromRow; row <= toRow; ++row)
    for (int column = WindowLeft; column <= WindowRight; ++column)
      if (std::uint8_t* cell = CellPointer(0, std::uint8_t(column), std::uint8_t(row))) {
        cell[0] = 0x20;
        cell[1] = attribute;
      }
}

void ClearConsoleWindow() {
  FillWindowRows(WindowTop, WindowBottom, TextAttribute);
  SetPageZeroCursor(WindowLeft, WindowTop);
  RefreshTerminalView();
}

// The position counts from the window's corner, and one outside the window is ignored.
void MoveCursor(int column, int row) {
  if (column < 1 || row < 1 || column > WindowRight - WindowLeft + 1 ||
      row > WindowBottom - WindowTop + 1)
    return;
  SetPageZeroCursor(WindowLeft + column - 1, WindowTop + row - 1);
  RefreshTerminalView();
}

int CursorColumn() { return Adapter.CursorColumn[0] - WindowLeft + 1; }
int CursorRow() { return Adapter.CursorRow[0] - WindowTop + 1; }

// Only the window moves; the new bottom row is blank in the text attribute.
static void ScrollWindowUp() {
  int width = WindowRight - WindowLeft + 1;
  for (int row = WindowTop; row < WindowBottom; ++row) {
    std::uint8_t* to = CellPointer(0, std::uint8_t(WindowLeft), std::uint8_t(row));
    std::uint8_t* from = CellPointer(0, std::uint8_t(WindowLeft), std::uint8_t(row + 1));
    // Rows are copied from the top down, so each is read before it is overwritten. A cell is two
    // bytes, character and attribute.
    if (to && from) std::memmove(to, from, std::size_t(width) * 2);
  }
  FillWindowRows(WindowBottom, WindowBottom, TextAttribute);
}

static void PutCell(int column, int row, std::uint8_t character) {
  if (ConsoleDirectVideo) {
    if (std::uint8_t* cell = CellPointer(0, std::uint8_t(column), std::uint8_t(row))) {
      cell[0] = character;
      cell[1] = TextAttribute;
    }
    return;
  }
  // Function 09h writes at the cursor without advancing it, so the cursor is placed first.
  Registers r{};
  r.AH = 0x02;
  r.BH = 0;
  r.DL = std::uint8_t(column);
  r.DH = std::uint8_t(row);
  VideoInterrupt(r);
  r = Registers{};
  r.AH = 0x09;
  r.AL = character;
  r.BL = TextAttribute;
  r.BH = 0;
  r.CX = 1;
  VideoInterrupt(r);
}

void ConsoleWriteUnchecked(std::string_view text) {
  int column = Adapter.CursorColumn[0];
  int row = Adapter.CursorRow[0];
  ++TerminalViewHold;  // one refresh for the whole text
  for (unsigned char c : text) {
    bool nextRow = false;
    if (c == '\r') {
      column = WindowLeft;
    } else if (c == '\n') {
      // A line feed keeps the column; only a carriage return goes back to the left edge.
      nextRow = true;
    } else {
      PutCell(column, row, c);
      // The wrap comes at once, so filling the bottom right cell already scrolls the window.
      if (++column > WindowRight) {
        column = WindowLeft;
        nextRow = true;
      }
    }
    if (nextRow) {
      if (++row > WindowBottom) {
        ScrollWindowUp();
        row = WindowBottom;
      }
    }
  }
  SetPageZeroCursor(column, row);
  --TerminalViewHold;
  RefreshTerminalView();
}

// The check follows the finished text and may end the program, so this call may not return.
void ConsoleWrite(std::string_view text) {
  ConsoleWriteUnchecked(text);
  CheckBreak();
}

void ConsoleLineEnd() { ConsoleWrite("\r\n"); }

void FlushConsole() { RefreshTerminalView(); }
