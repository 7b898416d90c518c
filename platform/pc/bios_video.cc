// The BIOS video service on the emulated adapter.
#include "platform/pc/bios_video.h"

#include <algorithm>
#include <cstring>

#include "platform/pc/video_adapter.h"

// Carries out one video call on the shared Adapter record: VideoInterrupt passes the registers to
// VideoService, which picks the function by AH and leaves its answers in the same registers. Mode
// setting, teletype output and cell writes change video memory or the per-page cursors directly,
// with cells found through CellPointer, which gives null off the screen. Page numbers are masked
// to 0-7 to stay inside the eight-entry cursor arrays. The watcher is told only after the service
// has finished.
static void SetMode(std::uint8_t requested) {
  std::uint8_t mode = requested & 0x7F;  // bit 7: keep video memory
  Adapter.Mode = mode;
  if (mode <= 1) {
    // A 40-column terminal gives the 40-column modes its own size too.
    Adapter.Columns = 40;
    Adapter.Rows = Adapter.ModeColumns == 40 ? Adapter.ModeRows : 25;
  } else {
    Adapter.Columns = Adapter.ModeColumns;
    Adapter.Rows = Adapter.ModeRows;
  }
  // Requested 0x83 sets mode 3 and keeps the cells; 0x03 blanks all of video memory, not just page
  // 0.
  if (!(requested & 0x80)) FillVideoMemory(0x20, 0x07);
  std::memset(Adapter.CursorColumn, 0, sizeof Adapter.CursorColumn);
  std::memset(Adapter.CursorRow, 0, sizeof Adapter.CursorRow);
  Adapter.ActivePage = 0;
  Adapter.CursorType = mode == 7 ? 0x0B0C : 0x0607;
}

// Moves a page's rows up by one inside the page; the new bottom row is blank
// in the given attribute.
static void ScrollPageUp(std::uint8_t page, std::uint8_t attribute) {
  for (int row = 1; row < Adapter.Rows; ++row) {
    std::uint8_t last = std::uint8_t(Adapter.Columns - 1);
    std::uint8_t* to = RowCells(page, std::uint8_t(row - 1), 0, last);
    std::uint8_t* from = RowCells(page, std::uint8_t(row), 0, last);
    if (to && from) std::memmove(to, from, std::size_t(Adapter.Columns) * 2);
  }
  FillRow(page, std::uint8_t(Adapter.Rows - 1), 0, std::uint8_t(Adapter.Columns - 1), 0x20,
          attribute);
}

// Writes at the active page's cursor and moves it; only the character byte changes, so the cell
// keeps its attribute.
static void Teletype(std::uint8_t character) {
  std::uint8_t page = Adapter.ActivePage & 7;
  int column = Adapter.CursorColumn[page];
  int row = Adapter.CursorRow[page];
  bool lineFeed = false;
  switch (character) {
    case '\r': column = 0; break;
    case '\n': lineFeed = true; break;
    case '\b': if (column > 0) --column; break;
    case 0x07: break;  // the bell makes no mark
    default:
      if (std::uint8_t* cell = CellPointer(page, std::uint8_t(column), std::uint8_t(row)))
        cell[0] = character;
      // At 80 columns, a character in column 79 wraps to column 0 and feeds a line at once,
      // without waiting for the next character.
      if (++column >= Adapter.Columns) {
        column = 0;
        lineFeed = true;
      }
  }
  if (lineFeed) {
    if (row + 1 >= Adapter.Rows) {
      // Read before the scroll moves the cells: the new bottom row takes the attribute at the
      // cursor's column, which is 0 after a wrap.
      std::uint8_t* under = CellPointer(page, std::uint8_t(column), std::uint8_t(row));
      ScrollPageUp(page, under ? under[1] : 0x07);
    } else {
      ++row;
    }
  }
  Adapter.CursorColumn[page] = std::uint8_t(column);
  Adapter.CursorRow[page] = std::uint8_t(row);
}

// Function 09h: the character and attribute CX times from the cursor on, on
// to the following rows, never past the page's last cell.
static void WriteCells(std::uint8_t page, std::uint8_t character, std::uint8_t attribute,
                       std::uint16_t count) {
  int column = Adapter.CursorColumn[page];
  int row = Adapter.CursorRow[page];
  // A row's part at a time; a cursor past the row's end puts nothing there
  // and goes on at the next row.
  while (count > 0 && row < Adapter.Rows) {
    int run = column < Adapter.Columns ? std::min(int(count), Adapter.Columns - column) : 1;
    if (column < Adapter.Columns)
      FillRow(page, std::uint8_t(row), std::uint8_t(column), std::uint8_t(column + run - 1),
              character, attribute);
    count = std::uint16_t(count - run);
    if ((column += run) >= Adapter.Columns) {
      column = 0;
      ++row;
    }
  }
}

static void VideoService(Registers& r) {
  bool vga = Adapter.Kind == AdapterKind::Vga;
  bool ega = Adapter.Kind == AdapterKind::Ega;
  switch (r.AH) {
    case 0x00: SetMode(r.AL); break;
    case 0x01: Adapter.CursorType = r.CX; break;
    case 0x02:
      Adapter.CursorColumn[r.BH & 7] = r.DL;
      Adapter.CursorRow[r.BH & 7] = r.DH;
      break;
    case 0x03:
      r.CX = Adapter.CursorType;
      r.DL = Adapter.CursorColumn[r.BH & 7];
      r.DH = Adapter.CursorRow[r.BH & 7];
      break;
    case 0x08: {
      std::uint8_t page = r.BH & 7;
      const std::uint8_t* cell =
          CellPointer(page, Adapter.CursorColumn[page], Adapter.CursorRow[page]);
      // Function 02h stores positions unchecked, so the cursor may be off the screen; a blank is
      // answered then.
      r.AL = cell ? cell[0] : 0x20;
      r.AH = cell ? cell[1] : 0x07;
      break;
    }
    case 0x09: WriteCells(r.BH & 7, r.AL, r.BL, r.CX); break;
    case 0x0E: Teletype(r.AL); break;
    case 0x0F:
      r.AL = Adapter.Mode;
      r.AH = Adapter.Columns;
      r.BH = Adapter.ActivePage;
      break;
    case 0x12:
      // BL selects the subfunction and is then overwritten with part of the answer.
      if (r.BL == 0x10 && (ega || vga)) {
        r.BH = Adapter.ColourDisplay ? 0 : 1;
        r.BL = 3;  // 256 KB of adapter memory
        r.CX = 0x0009;
      } else if (r.BL == 0x34 && vga) {
        r.AL = 0x12;  // supported
      }
      break;
    case 0x1A:
      // On other adapters AL stays 0, which tells the caller that the function is not there.
      if (r.AL == 0x00 && vga) {
        r.AL = 0x1A;
        r.BL = Adapter.ColourDisplay ? 8 : 7;
        r.BH = 0;
      }
      break;
    default: break;
  }
}

void VideoInterrupt(Registers& r) {
  VideoService(r);
  // Told after every call, even one that only reads; an open batch holds the news back.
  AdapterChanged();
}
