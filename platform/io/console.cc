// The text console on page 0: window, cursor, attribute and text output.
#include "platform/io/console.h"

#include <cstring>

#include "platform/base/runtime.h"
#include "platform/base/signal_notes.h"
#include "platform/pc/bios_video.h"
#include "platform/pc/video_adapter.h"

// Keeps a text window on page 0 of the emulated adapter and turns strings into cells, cursor moves
// and scrolling. Window corners and attribute live in Console, while the cursor lives in Adapter,
// so both have to agree on 0-based screen coordinates; the public calls convert from 1-based ones.
// A write splits its text into runs that fit on a row, stores each run, wraps or scrolls, and sets
// the cursor at the end. ConsoleStartup fits the window to the adapter's present size.
ConsoleState Console;

static Registers Call(std::uint8_t ah, std::uint8_t al = 0) {
  Registers r{};
  r.AH = ah;
  r.AL = al;
  VideoInterrupt(r);
  return r;
}

void ConsoleStartup() {
  Registers r = Call(0x0F);
  // Bit 7 is masked off before the comparison, so 0x83 counts as mode 3.
  std::uint8_t mode = r.AL & 0x7F;
  if (mode > 3 && mode != 7) {
    Call(0x00, 3);
    mode = 3;
  }
  Registers cell{};
  cell.AH = 0x08;
  // The page comes from a fresh query, because the mode set above may have changed it.
  cell.BH = Call(0x0F).BH;
  VideoInterrupt(cell);
  Console.TextAttribute = cell.AH & 0x7F;
  Console.DirectVideo = true;
  bool colourText = mode <= 3;
  Console.RetraceWait =
      colourText && Adapter.Kind != AdapterKind::Ega && Adapter.Kind != AdapterKind::Vga;
  Console.WindowLeft = 0;
  Console.WindowTop = 0;
  // Read after any mode set, so the window matches the size now in force.
  Console.WindowRight = Adapter.Columns - 1;
  Console.WindowBottom = Adapter.Rows - 1;
}

void SetTextColour(std::uint8_t colour) {
  // Bits 4-6 survive both branches. With attribute 0x1F, colour 4 gives 0x14 and colour 20 gives
  // 0x10 | 0x04 | 0x80 = 0x94.
  if (colour < 16)
    Console.TextAttribute = std::uint8_t((Console.TextAttribute & 0x70) | colour);
  else
    Console.TextAttribute = std::uint8_t((Console.TextAttribute & 0x70) | (colour & 0x0F) | 0x80);
}

void SetTextBackground(std::uint8_t colour) {
  Console.TextAttribute = std::uint8_t((Console.TextAttribute & 0x8F) | ((colour & 0x07) << 4));
}

// Tells nobody of the change: the caller follows with AdapterChanged or holds an AdapterBatch.
static void SetPageZeroCursor(int column, int row) {
  Adapter.CursorColumn[0] = std::uint8_t(column);
  Adapter.CursorRow[0] = std::uint8_t(row);
}

void SetConsoleWindow(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x1 > x2 || y1 > y2 || x2 > Adapter.Columns || y2 > Adapter.Rows)
    return;
  Console.WindowLeft = x1 - 1;
  Console.WindowTop = y1 - 1;
  Console.WindowRight = x2 - 1;
  Console.WindowBottom = y2 - 1;
  SetPageZeroCursor(Console.WindowLeft, Console.WindowTop);
  AdapterChanged();
}

void GetConsoleWindow(int& x1, int& y1, int& x2, int& y2) {
  x1 = Console.WindowLeft + 1;
  y1 = Console.WindowTop + 1;
  x2 = Console.WindowRight + 1;
  y2 = Console.WindowBottom + 1;
}

static void FillWindowRows(int fromRow, int toRow, std::uint8_t attribute) {
  for (int row = fromRow; row <= toRow; ++row)
    FillRow(0, std::uint8_t(row), std::uint8_t(Console.WindowLeft),
            std::uint8_t(Console.WindowRight), 0x20, attribute);
}

void ClearConsoleWindow() {
  FillWindowRows(Console.WindowTop, Console.WindowBottom, Console.TextAttribute);
  SetPageZeroCursor(Console.WindowLeft, Console.WindowTop);
  AdapterChanged();
}

void MoveCursor(int column, int row) {
  // The limits are the window's width and height, not the screen's: in a window of screen columns
  // 10 to 19, column 10 is the last one accepted.
  if (column < 1 || row < 1 || column > Console.WindowRight - Console.WindowLeft + 1 ||
      row > Console.WindowBottom - Console.WindowTop + 1)
    return;
  SetPageZeroCursor(Console.WindowLeft + column - 1, Console.WindowTop + row - 1);
  AdapterChanged();
}

int CursorColumn() { return Adapter.CursorColumn[0] - Console.WindowLeft + 1; }
int CursorRow() { return Adapter.CursorRow[0] - Console.WindowTop + 1; }

// Only the window moves; the new bottom row is blank in the text attribute.
static void ScrollWindowUp() {
  int width = Console.WindowRight - Console.WindowLeft + 1;
  // Goes from the top down, so each row is copied up before it is overwritten itself. A window of
  // one row skips the loop and is only blanked.
  for (int row = Console.WindowTop; row < Console.WindowBottom; ++row) {
    std::uint8_t left = std::uint8_t(Console.WindowLeft), right = std::uint8_t(Console.WindowRight);
    std::uint8_t* to = RowCells(0, std::uint8_t(row), left, right);
    std::uint8_t* from = RowCells(0, std::uint8_t(row + 1), left, right);
    if (to && from) std::memmove(to, from, std::size_t(width) * 2);
  }
  FillWindowRows(Console.WindowBottom, Console.WindowBottom, Console.TextAttribute);
}

static void PutCell(int column, int row, std::uint8_t character) {
  if (Console.DirectVideo) {
    if (std::uint8_t* cell = CellPointer(0, std::uint8_t(column), std::uint8_t(row))) {
      cell[0] = character;
      cell[1] = Console.TextAttribute;
    }
    return;
  }
  // The BIOS way moves the real cursor to the cell first, since function 09h writes there and does
  // not advance it.
  Registers r{};
  r.AH = 0x02;
  r.BH = 0;
  r.DL = std::uint8_t(column);
  r.DH = std::uint8_t(row);
  VideoInterrupt(r);
  r = Registers{};
  r.AH = 0x09;
  r.AL = character;
  r.BL = Console.TextAttribute;
  r.BH = 0;
  r.CX = 1;
  VideoInterrupt(r);
}

// The characters from the start of `text` that go on the row from `column`:
// up to a CR or LF or the window's right edge, at least one. Put straight
// into the row's cells where they lie whole in video memory, else one by
// one. Gives how many were put.
static std::size_t PutRowPart(int column, int row, std::string_view text) {
  // A cursor already right of the window still gets room for one character. The caller passes text
  // that starts with neither CR nor LF, so n is at least 1 and its loop moves on.
  std::size_t room =
      column <= Console.WindowRight ? std::size_t(Console.WindowRight - column + 1) : 1;
  std::size_t n = 0;
  while (n < text.size() && n < room && text[n] != '\r' && text[n] != '\n') ++n;
  // Column numbers are passed as bytes, so a run ending past 255 must not take this way, where its
  // last column would wrap round.
  bool direct = Console.DirectVideo && column + int(n) - 1 <= 255;
  std::uint8_t* cells = direct ? RowCells(0, std::uint8_t(row), std::uint8_t(column),
                                          std::uint8_t(column + int(n) - 1))
                               : nullptr;
  if (!cells) {
    for (std::size_t i = 0; i < n; ++i) PutCell(column + int(i), row, std::uint8_t(text[i]));
    return n;
  }
  std::uint8_t attribute = Console.TextAttribute;
  for (std::size_t i = 0; i < n; ++i) {
    cells[2 * i] = std::uint8_t(text[i]);
    cells[2 * i + 1] = attribute;
  }
  return n;
}

// ConsoleWrite without the break check (for the break's own "^C").
static void ConsoleWriteUnchecked(std::string_view text) {
  // The position is kept in locals during the write; the adapter's own cursor is set from them
  // once, at the end.
  int column = Adapter.CursorColumn[0];
  int row = Adapter.CursorRow[0];
  AdapterBatch batch;  // drawn once, as a whole
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    bool nextRow = false;
    if (c == '\r') {
      column = Console.WindowLeft;
      ++i;
    } else if (c == '\n') {
      nextRow = true;
      ++i;
    } else {
      std::size_t put = PutRowPart(column, row, text.substr(i));
      i += put;
      column += int(put);
      // Wrapping happens as soon as the last column is filled, so a line of exactly the window's
      // width followed by CR LF leaves an empty row after it.
      if (column > Console.WindowRight) {
        column = Console.WindowLeft;
        nextRow = true;
      }
    }
    if (nextRow) {
      // A cursor that started below the window is also brought back to the bottom row here, after
      // a scroll.
      if (++row > Console.WindowBottom) {
        ScrollWindowUp();
        row = Console.WindowBottom;
      }
    }
  }
  SetPageZeroCursor(column, row);
}

void ConsoleWrite(std::string_view text) {
  ConsoleWriteUnchecked(text);
  CheckBreak();
}

void ConsoleLineEnd() { ConsoleWrite("\r\n"); }

void FlushConsole() { AdapterChanged(); }

void CheckBreak() {
  // Comes first, so a noted termination signal is dealt with before a break.
  CheckTermination();
  if (TakeBreak()) {
    // The unchecked write keeps this from calling back into CheckBreak.
    ConsoleWriteUnchecked("^C\r\n");
    Halt(255);
  }
}

void ResetConsole() { Console = ConsoleState{}; }

void SetTextAttribute(std::uint8_t attribute) { Console.TextAttribute = attribute; }
