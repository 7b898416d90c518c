/*
 * Checks saving, restoring and clearing rectangles of the emulated screen against its cells.
 * Console flags choose between direct video memory and the BIOS, and the tests compare the two by
 * buffer layout, by cursor position and by the page they read. Tests that loop over whole cases
 * pair Start with TearDown in each pass, so that flags and cells do not carry over.
 */
#include "tests/vevede/support.h"

#include <vector>

#include "platform/io/console.h"

namespace {

using ScreenRect = WindowTest;

// Direct video memory unless the console writes through the BIOS or waits
// for retrace.
void UseWay(bool direct) {
  // DirectVideo stays on for both ways: the retrace wait alone is enough to send the copy through
  // the BIOS.
  Console.DirectVideo = true;
  Console.RetraceWait = !direct;
}

TEST_F(ScreenRect, SavedOneWayRestoredTheOtherGivesTheExactCells) {
  for (bool saveDirect : {true, false})
    for (bool restoreDirect : {true, false}) {
      SCOPED_TRACE(std::string(saveDirect ? "direct" : "BIOS") + " save, " +
                   (restoreDirect ? "direct" : "BIOS") + " restore");
      Start();
      FillPattern();
      const std::string before = ScreenBytes();
      // The adapter counts from 0, so this is screen position (41, 21). The BIOS reads and writes
      // at the cursor, so that way has to move it and put it back.
      Adapter.CursorColumn[0] = 40;
      Adapter.CursorRow[0] = 20;
      std::vector<std::uint8_t> buffer(SaveBufferSize(3, 2, 9, 6));
      // Columns 3 to 9 and rows 2 to 6, both ends included: 7 by 5 cells of two bytes, 70 in all.
      ASSERT_EQ(buffer.size(), 7u * 5u * 2u);
      UseWay(saveDirect);
      SaveScreenRect(3, 2, 9, 6, buffer.data());
      EXPECT_EQ(ScreenCursorX(), 41);
      EXPECT_EQ(ScreenCursorY(), 21);
      // Row by row from the top-left cell, character then attribute.
      EXPECT_EQ(buffer[0], CellAt(3, 2).Char);
      EXPECT_EQ(buffer[1], CellAt(3, 2).Attr);
      EXPECT_EQ(buffer[2], CellAt(4, 2).Char);
      // A row takes 7 * 2 = 14 bytes, so byte 14 opens the second row and byte 69 is the last
      // attribute.
      EXPECT_EQ(buffer[14], CellAt(3, 3).Char);
      EXPECT_EQ(buffer[69], CellAt(9, 6).Attr);

      // Wiped first, so that a restore that wrote nothing, or wrote outside the rectangle, would
      // show.
      FillVideoMemory(' ', 0x07);
      UseWay(restoreDirect);
      RestoreScreenRect(3, 2, 9, 6, buffer.data());
      EXPECT_EQ(ScreenCursorX(), 41);
      EXPECT_EQ(ScreenCursorY(), 21);
      for (int y = 1; y <= 25; ++y)
        for (int x = 1; x <= 80; ++x) {
          bool inside = x >= 3 && x <= 9 && y >= 2 && y <= 6;
          Cell expected = inside ? SnapshotCell(before, x, y) : Cell{' ', 0x07};
          ASSERT_EQ(CellAt(x, y), expected) << x << "," << y;
        }
      // GoogleTest calls TearDown again after the body, so it must stand being run twice.
      TearDown();
    }
}

struct WayCase {
  const char* name;
  bool direct, retrace;
  int pageRead;
};

// The direct way reads the page that was active at start-up; the BIOS way
// reads the active page, which shows which way was taken.
TEST_F(ScreenRect, DirectOnlyWhenWritingDirectlyWithoutRetraceWait) {
  const WayCase cases[] = {
      {"direct, no retrace wait", true, false, 0},
      {"direct, retrace wait", true, true, 1},
      {"through the BIOS", false, false, 1},
      {"through the BIOS, retrace wait", false, true, 1},
  };
  for (const WayCase& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    // Marks the same cell on two pages; 0-based (4, 2) is the (5, 3) saved below.
    CellPointer(0, 4, 2)[0] = '0';
    CellPointer(1, 4, 2)[0] = '1';
    // Changed after Start, so that the active page differs from the start-up page.
    Adapter.ActivePage = 1;
    Console.DirectVideo = c.direct;
    Console.RetraceWait = c.retrace;
    std::uint8_t buffer[2];
    SaveScreenRect(5, 3, 5, 3, buffer);
    EXPECT_EQ(buffer[0], '0' + c.pageRead);
    TearDown();
  }
}

// On a screen larger than video memory, the direct way reads the cells
// past its end as 0xFF and puts nothing there, in a row across the end too.
TEST_F(ScreenRect, RowsPastVideoMemory) {
  Start(AdapterKind::Vga, true, 3, 200, 100);
  UseWay(true);
  // 32 KiB from B800:0000 hold 81 rows of 200 cells and 184 cells of row 82.
  std::vector<std::uint8_t> saved(SaveBufferSize(180, 81, 190, 83), 0);
  // 32768 bytes are 16384 cells; 81 rows use 16200, which leaves 184. The three rows saved thus
  // lie inside, across the end and wholly past it.
  SaveScreenRect(180, 81, 190, 83, saved.data());
  std::vector<std::uint8_t> expected;
  for (int y = 81; y <= 83; ++y)
    for (int x = 180; x <= 190; ++x) {
      bool inside = y < 82 || (y == 82 && x <= 184);
      expected.push_back(inside ? 0x20 : 0xFF);
      expected.push_back(inside ? 0x07 : 0xFF);
    }
  EXPECT_EQ(saved, expected);
  std::vector<std::uint8_t> cells(saved.size(), 'x');
  RestoreScreenRect(180, 81, 190, 83, cells.data());
  EXPECT_EQ(CellAt(190, 81).Char, 'x');
  // Column 184 of row 82 is the last cell that video memory holds.
  EXPECT_EQ(CellAt(184, 82).Char, 'x');
}

TEST_F(ScreenRect, EmptyRectangleDoesNothing) {
  Start();
  FillPattern();
  const std::string before = ScreenBytes();
  std::uint8_t buffer[4] = {1, 2, 3, 4};
  for (bool direct : {true, false}) {
    UseWay(direct);
    // First the right edge lies left of the left edge, then the bottom above the top.
    SaveScreenRect(5, 5, 4, 5, buffer);
    SaveScreenRect(5, 5, 5, 4, buffer);
    RestoreScreenRect(5, 5, 4, 5, buffer);
    // The pattern has no character below '!', so a saved cell would have replaced this 1.
    EXPECT_EQ(buffer[0], 1);
  }
  EXPECT_EQ(ScreenBytes(), before);
}

TEST(SaveBufferSize, TwoBytesPerCellIn16Bits) {
  EXPECT_EQ(SaveBufferSize(1, 1, 80, 25), 4000);
  EXPECT_EQ(SaveBufferSize(5, 5, 5, 5), 2);
  EXPECT_EQ(SaveBufferSize(11, 5, 66, 15), 56 * 11 * 2);
  // 255 * 255 * 2 is 130050, which 16 bits cut to 64514; SaveBufferBytes below keeps the full
  // count.
  EXPECT_EQ(SaveBufferSize(1, 1, 255, 255), static_cast<std::uint16_t>(255 * 255 * 2));
  EXPECT_EQ(SaveBufferBytes(1, 1, 255, 255), 255u * 255u * 2u);
  EXPECT_EQ(SaveBufferBytes(5, 5, 4, 5), 0u);
}

TEST_F(ScreenRect, ClearRectLeavesTheConsoleAsItFoundIt) {
  Start();
  FillPattern();
  SetConsoleWindow(11, 6, 29, 9);
  MoveCursor(3, 2);
  SetTextAttribute(0x1E);
  const std::string before = ScreenBytes();
  // The rectangle is in screen positions and lies wholly outside the console window, so neither
  // the window nor its cursor may shift or limit it.
  ClearRect(1, 1, 5, 3, 0x4F);
  EXPECT_EQ(ConsoleCorners(), (Corners{11, 6, 29, 9}));
  EXPECT_EQ(CursorColumn(), 3);
  EXPECT_EQ(CursorRow(), 2);
  EXPECT_EQ(Console.TextAttribute, 0x1E);
  for (int y = 1; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x) {
      Cell old = SnapshotCell(before, x, y);
      // Cells beyond the rectangle must equal the snapshot, those inside the console window
      // included.
      ASSERT_EQ(CellAt(x, y), (x <= 5 && y <= 3 ? Cell{' ', 0x4F} : old)) << x << "," << y;
    }
}

}  // namespace
