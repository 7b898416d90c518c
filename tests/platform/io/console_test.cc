/*
 * Drives the console's window, cursor, colours and text output, then reads the result back from
 * the emulated adapter's video memory, with no terminal involved. Console and Adapter are global
 * state that outlives a test, so each test begins with ConsoleStartup, after ResetAdapter where
 * the video mode matters. Window corners count from 1 on the whole screen, and the console's
 * cursor counts from 1 within the window. The adapter's own cursor counts from 0 on the whole
 * screen, so many checks convert between the two.
 */
#include "platform/io/console.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "platform/pc/video_adapter.h"
#include "tests/support/screen_cells.h"

// Row r of page 0 full of the letter 'a' + r mod 26, in 0x07.
static void FillScreen() {
  // Rows 1 to 25 give 'b' to 'z', so no two rows share a letter and a scrolled row can be told
  // from its neighbours.
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      std::uint32_t cell = CellAddress(0, std::uint8_t(column - 1), std::uint8_t(row - 1));
      *VideoBytes(cell, 1) = std::uint8_t('a' + row % 26);
      *VideoBytes(cell + 1, 1) = 0x07;
    }
}
class ConsoleTest : public ::testing::Test {
 protected:
  // Start-up brings back the full-screen window, but in a text mode it leaves the cursor and takes
  // the colours from the cell under it. A test that depends on either sets them itself.
  void SetUp() override { ConsoleStartup(); }
};

TEST_F(ConsoleTest, TextColourAndBackground) {
  // Setting the text colour keeps the background and sets blink anew: 0x17 with 30 (0x1E) keeps
  // 0x10, takes 0x0E and adds 0x80, giving 0x9E. Setting the background keeps both blink and text
  // colour: 0x8E with 4 gives 0xCE.
  struct Case {
    std::uint8_t before;
    bool background;
    std::uint8_t colour;
    std::uint8_t after;
  } cases[] = {
      {0x17, false, 14, 0x1E},   {0x9F, false, 4, 0x14},   // blink cleared
      {0x17, false, 16, 0x90},   {0x17, false, 30, 0x9E},  // 16 and up blink, low four bits
      {0x07, false, 0x8C, 0x8C}, {0x07, false, 255, 0x8F},
      {0x8E, true, 4, 0xCE},     {0x0E, true, 9, 0x1E},    // only the low three bits
      {0x7F, true, 0, 0x0F},
  };
  for (const Case& c : cases) {
    SetTextAttribute(c.before);
    if (c.background)
      SetTextBackground(c.colour);
    else
      SetTextColour(c.colour);
    EXPECT_EQ(Console.TextAttribute, c.after) << std::hex << int(c.before) << " " << int(c.colour);
  }
}

TEST_F(ConsoleTest, WindowCornersAndImpossibleRectangles) {
  SetConsoleWindow(11, 5, 66, 15);
  int x1, y1, x2, y2;
  GetConsoleWindow(x1, y1, x2, y2);
  EXPECT_EQ((std::to_string(x1) + "," + std::to_string(y1) + "," + std::to_string(x2) + "," +
             std::to_string(y2)),
            "11,5,66,15");
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
  // Setting a window puts the cursor in its top left corner, which is 1,1 for the console and 10,4
  // for the adapter.
  EXPECT_EQ(Adapter.CursorColumn[0], 10);
  EXPECT_EQ(Adapter.CursorRow[0], 4);
  MoveCursor(3, 2);
  // In turn: a column of 0, left beyond right, a column past 80, top below bottom, and a row past
  // 25. Each is ignored as a whole.
  for (auto [a, b, c, d] : {std::array{0, 1, 10, 10}, {5, 5, 4, 10}, {1, 1, 81, 25}, {1, 6, 80, 5},
                            {1, 1, 80, 26}}) {
    SetConsoleWindow(a, b, c, d);
    GetConsoleWindow(x1, y1, x2, y2);
    // The four corners are packed as two decimal digits each, so 11,5,66,15 reads 11056615.
    EXPECT_EQ(x1 * 1000000 + y1 * 10000 + x2 * 100 + y2, 11056615);
  }
  EXPECT_EQ(CursorColumn(), 3);  // an ignored window does not move the cursor
  SetConsoleWindow(80, 25, 80, 25);  // one cell is possible
  GetConsoleWindow(x1, y1, x2, y2);
  EXPECT_EQ(x1 * 1000000 + y1 * 10000 + x2 * 100 + y2, 80258025);
}

TEST_F(ConsoleTest, MoveCursorInsideTheWindowOnly) {
  SetConsoleWindow(11, 5, 66, 15);
  MoveCursor(56, 11);
  EXPECT_EQ(CursorColumn(), 56);
  EXPECT_EQ(CursorRow(), 11);
  // The window is 56 columns by 11 rows. A move outside it is dropped, not clamped: clamping 57,1
  // would have put the cursor in row 1.
  for (auto [column, row] : {std::pair{57, 1}, {1, 12}, {0, 1}, {1, 0}}) {
    MoveCursor(column, row);
    EXPECT_EQ(CursorColumn(), 56);
    EXPECT_EQ(CursorRow(), 11);
  }
}

TEST_F(ConsoleTest, WrapAtTheLastColumnOfTheWindow) {
  SetConsoleWindow(11, 5, 66, 15);  // 56 columns
  SetTextAttribute(0x1E);
  std::string text;
  // 58 characters are two more than a row holds, so they take columns 1 and 2 of the next row and
  // leave the cursor in column 3.
  for (int i = 0; i < 58; ++i) text += char('A' + i % 26);
  ConsoleWrite(text);
  EXPECT_EQ(RowText(5, 11, 66), text.substr(0, 56));
  EXPECT_EQ(RowText(6, 11, 12), text.substr(56));
  EXPECT_EQ(CharAt(10, 5), 0x20);
  EXPECT_EQ(CharAt(67, 5), 0x20);
  EXPECT_EQ(AttrAt(12, 6), 0x1E);
  EXPECT_EQ(CursorColumn(), 3);
  EXPECT_EQ(CursorRow(), 2);

  // The last column moves the cursor on at once, before anything else is written.
  MoveCursor(55, 4);
  ConsoleWrite("xy");
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 5);
}

TEST_F(ConsoleTest, BottomRowScrollsOnlyTheWindow) {
  FillScreen();
  SetConsoleWindow(11, 5, 66, 15);
  SetTextAttribute(0x4F);
  // Row 11 of the window is row 15 of the screen, its bottom row, so the line feed after "last"
  // has to scroll.
  MoveCursor(1, 11);
  ConsoleWrite("last\r\n");
  // Window rows moved up by one; the rows and columns outside stayed.
  EXPECT_EQ(RowText(5, 11, 66), std::string(56, char('a' + 6 % 26)));
  // "last" was written over the first four letters of row 15 and moved up with the other 52. The
  // new bottom row is blank in the current text attribute, 0x4F.
  EXPECT_EQ(RowText(14, 11, 66), "last" + std::string(52, char('a' + 15 % 26)));
  EXPECT_EQ(RowText(15, 11, 66), std::string(56, ' '));
  for (int column = 11; column <= 66; ++column) EXPECT_EQ(AttrAt(column, 15), 0x4F);
  EXPECT_EQ(RowText(4, 1, 80), std::string(80, char('a' + 4)));
  EXPECT_EQ(RowText(16, 1, 80), std::string(80, char('a' + 16)));
  EXPECT_EQ(RowText(5, 1, 10), std::string(10, char('a' + 5)));
  EXPECT_EQ(RowText(15, 67, 80), std::string(14, char('a' + 15)));
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 11);

  // A wrap on the bottom row scrolls as well.
  MoveCursor(56, 11);
  ConsoleWrite("12");
  // Writing '1' in the last column wraps and scrolls at once, so it ends up one row higher, and
  // '2' starts the new bottom row.
  EXPECT_EQ(CharAt(66, 14), '1');
  EXPECT_EQ(CharAt(11, 15), '2');
}

TEST_F(ConsoleTest, ControlBytesOtherThanCrAndLfAreGlyphs) {
  SetConsoleWindow(1, 1, 80, 25);
  MoveCursor(5, 3);
  ConsoleWrite("a\tb\a\b\x1A\r");
  // The six bytes before the carriage return each take one cell, columns 5 to 10, and column 11
  // stays blank. The carriage return moves the cursor without storing anything.
  EXPECT_EQ(RowText(3, 5, 11), std::string("a\tb\a\b\x1A "));
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 3);
  ConsoleWrite("\n");
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 4);
  ConsoleLineEnd();
  EXPECT_EQ(CursorRow(), 5);
}

TEST_F(ConsoleTest, DirectAndBiosWritesLeaveTheSameScreen) {
  std::string text = "Through the BIOS or not, it is the same text\r\nand more of it";
  // One page of 80 by 25 cells, two bytes each. The direct pass fills it and the BIOS pass is
  // compared with it, so the direct pass must come first.
  std::uint8_t direct[4000];
  for (bool directVideo : {true, false}) {
    ResetAdapter(AdapterKind::Cga, true, 3, 80, 25);
    ConsoleStartup();
    // This must follow ConsoleStartup, which turns direct video on.
    Console.DirectVideo = directVideo;
    Adapter.ActivePage = 1;  // the console works on page 0 all the same
    SetConsoleWindow(20, 10, 40, 12);
    SetTextAttribute(0x3A);
    // The window is 21 columns by 3 rows and one copy of the text needs four rows, so the writes
    // cover wrapping and scrolling as well as plain text.
    for (int i = 0; i < 3; ++i) ConsoleWrite(text);
    if (directVideo) {
      std::memcpy(direct, VideoBytes(0x8000, sizeof direct), sizeof direct);
    } else {
      EXPECT_EQ(std::memcmp(direct, VideoBytes(0x8000, sizeof direct), sizeof direct), 0);
      // This is the window's top left cell on page 1, the active page; it must stay blank.
      EXPECT_EQ(*VideoBytes(0x9000 + ((10 - 1) * 80 + 19) * 2, 1), 0x20);
    }
  }
  EXPECT_EQ(RowText(12, 20, 40), "and more of it       ");
}

TEST_F(ConsoleTest, ClearTheWindowWithTheTextAttribute) {
  FillScreen();
  SetConsoleWindow(3, 4, 5, 6);
  SetTextAttribute(0x5E);
  MoveCursor(2, 2);
  ClearConsoleWindow();
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      // Each cell of the screen is checked, so a clear that went one row or column too far would
      // show up.
      bool inside = column >= 3 && column <= 5 && row >= 4 && row <= 6;
      EXPECT_EQ(CharAt(column, row), inside ? 0x20 : 'a' + row % 26);
      EXPECT_EQ(AttrAt(column, row), inside ? 0x5E : 0x07);
    }
}

TEST(ConsoleStartup, ModeAttributeAndVideoFlags) {
  struct Case {
    AdapterKind kind;
    bool colour;
    std::uint8_t mode, columns;
    std::uint8_t modeAfter, columnsAfter;
    bool retraceWait;
  } cases[] = {
      {AdapterKind::Vga, true, 4, 80, 3, 80, false},   // graphics: 80 x 25 colour text
      {AdapterKind::Vga, true, 0x13, 40, 3, 80, false},
      {AdapterKind::Vga, true, 1, 40, 1, 40, false},   // 40-column text stays
      {AdapterKind::Cga, true, 1, 40, 1, 40, true},
      {AdapterKind::Cga, true, 3, 80, 3, 80, true},
      {AdapterKind::Cga, true, 6, 80, 3, 80, true},
      {AdapterKind::Ega, true, 2, 80, 2, 80, false},
      {AdapterKind::Ega, false, 7, 80, 7, 80, false},
      {AdapterKind::Mda, false, 7, 80, 7, 80, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    ResetAdapter(c.kind, c.colour, c.mode, c.columns, 25);
    // The cell under the cursor gives the attribute, blink cleared.
    Adapter.CursorColumn[0] = 4;
    Adapter.CursorRow[0] = 2;
    *VideoBytes(CellAddress(0, 4, 2) + 1, 1) = 0x9E;
    // Turned off beforehand, so that finding it on afterwards proves that start-up set it.
    Console.DirectVideo = false;
    ConsoleStartup();
    EXPECT_EQ(Adapter.Mode, c.modeAfter);
    EXPECT_EQ(Adapter.Columns, c.columnsAfter);
    EXPECT_EQ(Adapter.Rows, 25);
    bool switched = c.mode != c.modeAfter;
    // A mode switch leaves light grey on black and the cursor at home. Otherwise the attribute
    // comes from the prepared cell: 0x9E without its blink bit is 0x1E.
    EXPECT_EQ(Console.TextAttribute, switched ? 0x07 : 0x1E);
    EXPECT_EQ(CursorColumn(), switched ? 1 : 5);  // start-up leaves the cursor
    EXPECT_TRUE(Console.DirectVideo);
    EXPECT_EQ(Console.RetraceWait, c.retraceWait);
    int x1, y1, x2, y2;
    GetConsoleWindow(x1, y1, x2, y2);
    // The window covers the whole screen: 1,1,80,25 packs to 1018025, and with 40 columns to
    // 1014025.
    EXPECT_EQ(x1 * 1000000 + y1 * 10000 + x2 * 100 + y2, 1010000 + c.columnsAfter * 100 + 25);
  }
}

// A text mode with 50 rows is not set back to 25; the window takes its size from the adapter.
TEST(ConsoleStartup, ScreensOfMoreRowsStay) {
  ResetAdapter(AdapterKind::Vga, true, 3, 80, 50);
  ConsoleStartup();
  int x1, y1, x2, y2;
  GetConsoleWindow(x1, y1, x2, y2);
  EXPECT_EQ(x2, 80);
  EXPECT_EQ(y2, 50);
}
