#include "platform/pc/bios_video.h"

#include <gtest/gtest.h>

#include "platform/pc/video_adapter.h"
#include "tests/support/screen_cells.h"

static Registers Call(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0,
                      std::uint16_t dx = 0) {
  Registers r{};
  r.AX = ax;
  r.BX = bx;
  r.CX = cx;
  r.DX = dx;
  VideoInterrupt(r);
  return r;
}

TEST(BiosVideo, DisplayQuestionsPerAdapter) {
  // Where an adapter does not answer a question, the expected value is the one passed in. That is
  // why BX enters the 12h call as FF10h: a CGA leaves BH at FFh, which cannot be taken for 0
  // (colour) or 1 (monochrome).
  struct Case {
    AdapterKind kind;
    bool colour;
    std::uint8_t mode;
    std::uint16_t ax1A, bx1A;  // 1Ah, AL = 0, BX = 0 on entry
    std::uint8_t bh12;         // 12h, BX = FF10h on entry
    std::uint8_t al34;         // 12h, BL = 34h, AL = 0 on entry
  } cases[] = {
      {AdapterKind::Vga, true, 3, 0x1A1A, 0x0008, 0, 0x12},
      {AdapterKind::Vga, false, 7, 0x1A1A, 0x0007, 1, 0x12},
      {AdapterKind::Ega, true, 3, 0x1A00, 0x0000, 0, 0x00},
      {AdapterKind::Ega, false, 7, 0x1A00, 0x0000, 1, 0x00},
      {AdapterKind::Cga, true, 3, 0x1A00, 0x0000, 0xFF, 0x00},
      {AdapterKind::Mda, false, 7, 0x1A00, 0x0000, 0xFF, 0x00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    ResetAdapter(c.kind, c.colour, c.mode, 80, 25);
    Registers r = Call(0x1A00);
    EXPECT_EQ(r.AX, c.ax1A);
    EXPECT_EQ(r.BX, c.bx1A);
    r = Call(0x1200, 0xFF10);
    EXPECT_EQ(r.BH, c.bh12);
    r = Call(0x1200, 0x0034);
    EXPECT_EQ(r.AL, c.al34);
  }
}

TEST(BiosVideo, GetModeAndSetMode) {
  ResetAdapter(AdapterKind::Vga, true, 3, 80, 25);
  Adapter.ActivePage = 2;
  Registers r = Call(0x0F00);
  EXPECT_EQ(r.AL, 3);
  EXPECT_EQ(r.AH, 80);
  EXPECT_EQ(r.BH, 2);

  struct Case {
    std::uint8_t mode, columns, rows;
    std::uint16_t cursorType;
  } cases[] = {{0, 40, 25, 0x0607}, {1, 40, 25, 0x0607}, {2, 80, 25, 0x0607},
               {3, 80, 25, 0x0607}, {7, 80, 25, 0x0B0C}};
  for (const Case& c : cases) {
    *VideoBytes(CellAddress(1, 3, 3), 1) = 'X';
    Adapter.CursorRow[4] = 7;
    Adapter.ActivePage = 1;
    Call(c.mode);
    EXPECT_EQ(Adapter.Mode, c.mode);
    EXPECT_EQ(Adapter.Columns, c.columns);
    EXPECT_EQ(Adapter.Rows, c.rows);
    EXPECT_EQ(Adapter.CursorType, c.cursorType);
    EXPECT_EQ(Adapter.ActivePage, 0);
    EXPECT_EQ(Adapter.CursorRow[4], 0);
    EXPECT_EQ(*VideoBytes(0x9000 + 3 * 2, 1), 0x20);  // every page is cleared
    EXPECT_EQ(Call(0x0F00).AL, c.mode);
  }
}

TEST(BiosVideo, SetModeTakesTheTerminalSize) {
  ResetAdapter(AdapterKind::Vga, true, 3, 132, 50);
  // Mode 1 gives 40 x 25 whatever the terminal's size. Mode 3 must then bring back 132 x 50, so
  // that size has to be remembered apart from Columns and Rows, which the first call overwrote.
  Call(0x0001);
  EXPECT_EQ(Adapter.Columns, 40);
  EXPECT_EQ(Adapter.Rows, 25);
  Call(0x0003);
  EXPECT_EQ(Adapter.Columns, 132);
  EXPECT_EQ(Adapter.Rows, 50);
}

TEST(BiosVideo, CursorTypeAndPositionPerPage) {
  ResetAdapter(AdapterKind::Mda, false, 7, 80, 25);
  Adapter.CursorType = 0x0607;  // as some monochrome BIOSes report
  Registers r = Call(0x0300);
  EXPECT_EQ(r.CX, 0x0607);
  Call(0x0100, 0, 0x2B0C);  // cursor off: bit 5 of the start line
  Call(0x0200, 0x0100, 0, 0x0A05);  // page 1: row 10, column 5
  Call(0x0200, 0x0000, 0, 0x0304);
  // The cursor shape was set with BH 0 but is read back through page 1: it is shared, while each
  // page keeps its own position.
  r = Call(0x0300, 0x0100);
  EXPECT_EQ(r.CX, 0x2B0C);
  EXPECT_EQ(r.DH, 10);
  EXPECT_EQ(r.DL, 5);
  r = Call(0x0300, 0x0000);
  EXPECT_EQ(r.DX, 0x0304);
}

TEST(BiosVideo, WriteAndReadCellsAtTheCursor) {
  ResetAdapter(AdapterKind::Vga, true, 3, 80, 25);
  Call(0x0200, 0x0100, 0, 0x024E);  // page 1, row 2, column 78
  Call(0x0941, 0x011E, 3);           // 'A' in 0x1E, three times
  EXPECT_EQ(PageCharAt(1, 78, 2), 'A');
  EXPECT_EQ(PageCharAt(1, 79, 2), 'A');
  EXPECT_EQ(PageCharAt(1, 0, 3), 'A');  // on into the next row
  EXPECT_EQ(PageAttrAt(1, 0, 3), 0x1E);
  EXPECT_EQ(PageCharAt(1, 1, 3), 0x20);
  EXPECT_EQ(PageCharAt(0, 78, 2), 0x20);  // page 0 untouched
  Registers r = Call(0x0300, 0x0100);
  EXPECT_EQ(r.DX, 0x024E);  // the cursor did not move
  r = Call(0x0800, 0x0100);
  EXPECT_EQ(r.AL, 'A');
  EXPECT_EQ(r.AH, 0x1E);
  // Never past the page's last cell.
  Call(0x0200, 0x0000, 0, 0x184F);
  Call(0x0942, 0x0070, 5);
  EXPECT_EQ(PageCharAt(0, 79, 24), 'B');
  EXPECT_EQ(PageCharAt(1, 0, 0), 0x20);
  // A cursor past the row's end puts its first cell nowhere and goes on at
  // the next row's start.
  Call(0x0200, 0x0000, 0, 0x0555);  // row 5, column 85
  Call(0x0943, 0x0070, 3);
  EXPECT_EQ(PageCharAt(0, 0, 6), 'C');
  EXPECT_EQ(PageCharAt(0, 1, 6), 'C');
  EXPECT_EQ(PageCharAt(0, 2, 6), 0x20);
  EXPECT_EQ(PageCharAt(0, 79, 5), 0x20);
}

TEST(BiosVideo, TeletypeOutput) {
  ResetAdapter(AdapterKind::Vga, true, 3, 80, 25);
  *VideoBytes(CellAddress(0, 0, 0) + 1, 1) = 0x1E;
  for (char c : std::string("ab\bC\a\r") + "x\n") Call(std::uint16_t(0x0E00 | std::uint8_t(c)));
  EXPECT_EQ(PageCharAt(0, 0, 0), 'x');
  EXPECT_EQ(PageAttrAt(0, 0, 0), 0x1E);  // the glyph keeps the cell's attribute
  EXPECT_EQ(PageCharAt(0, 1, 0), 'C');   // BS went back over 'b'
  EXPECT_EQ(PageCharAt(0, 2, 0), 0x20);  // BEL made no mark
  EXPECT_EQ(Adapter.CursorColumn[0], 1);
  EXPECT_EQ(Adapter.CursorRow[0], 1);
  Call(0x0200, 0, 0, 0x0100);
  Call(0x0E08);  // not past column 0
  EXPECT_EQ(Adapter.CursorColumn[0], 0);

  // Wrapping off the last row scrolls the whole page, the new row in the
  // attribute under the cursor.
  *VideoBytes(CellAddress(0, 0, 0), 1) = 'T';
  *VideoBytes(CellAddress(0, 5, 1), 1) = 'S';
  *VideoBytes(CellAddress(0, 0, 24) + 1, 1) = 0x4F;
  Call(0x0200, 0, 0, 0x184E);
  Call(0x0E31);
  Call(0x0E32);
  EXPECT_EQ(PageCharAt(0, 78, 23), '1');
  EXPECT_EQ(PageCharAt(0, 79, 23), '2');
  EXPECT_EQ(PageCharAt(0, 5, 0), 'S');
  EXPECT_EQ(PageAttrAt(0, 0, 23), 0x4F);
  for (int column = 0; column < 80; ++column) EXPECT_EQ(PageAttrAt(0, column, 24), 0x4F);
  EXPECT_EQ(Adapter.CursorColumn[0], 0);
  EXPECT_EQ(Adapter.CursorRow[0], 24);
}

TEST(BiosVideo, OtherCallsLeaveTheRegisters) {
  ResetAdapter(AdapterKind::Vga, true, 3, 80, 25);
  // 1A01h differs from the answered 1A00h only in AL, so AH alone does not decide whether a call
  // is handled.
  for (std::uint16_t ax : {0x0500, 0x0600, 0x1000, 0x1A01, 0x4F00}) {
    Registers r = Call(ax, 0x1234, 0x5678, 0x9ABC);
    EXPECT_EQ(r.AX, ax);
    EXPECT_EQ(r.BX, 0x1234);
    EXPECT_EQ(r.CX, 0x5678);
    EXPECT_EQ(r.DX, 0x9ABC);
  }
}
