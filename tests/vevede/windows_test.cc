// Opening, selecting and closing windows: where text goes, with which
// attribute and cursor, and what the screen shows afterwards.
#include "tests/vevede/support.h"

#include "platform/io/console.h"

namespace {

using Windows = WindowTest;

// The part of the console's state that belongs to a window. The defaulted comparison covers all
// five fields, so one EXPECT_EQ catches a single one that was not carried over.
struct ConsoleSnapshot {
  Corners Window;
  int X = 0, Y = 0;
  std::uint8_t Attr = 0;
  std::uint16_t Shape = 0;
  std::uint8_t Hidden = 0;
  bool operator==(const ConsoleSnapshot&) const = default;
};

// The cursor is relative to the console window, so a window just opened reads 1, 1 wherever it is
// on the screen.
ConsoleSnapshot Now() {
  return {ConsoleCorners(), CursorColumn(), CursorRow(), Console.TextAttribute, GetCursorShape(),
          GetCursorHidden()};
}

// GoogleTest finds this by argument type and prints it when a comparison fails. The casts to int
// keep the 8-bit fields from being printed as characters.
void PrintTo(const ConsoleSnapshot& s, std::ostream* os) {
  *os << "window " << s.Window.X1 << "," << s.Window.Y1 << "-" << s.Window.X2 << ","
      << s.Window.Y2 << " cursor " << s.X << "," << s.Y << " attr " << int(s.Attr) << " shape "
      << s.Shape << " hidden " << int(s.Hidden);
}

TEST_F(Windows, OpenSelectAndCloseCarryEachWindowsConsoleState) {
  Start();
  FillPattern();
  const std::string screen = ScreenBytes();
  SetTextAttribute(0x1E);
  MoveCursor(4, 2);
  SetCursorShape(0x0405);
  // Taken after the attribute, cursor and shape were changed, so going back to window 0 must bring
  // back these values and not those of start-up.
  const ConsoleSnapshot zero = Now();

  WindowDef d = MakeDef(10, 5, 30, 10, SaveUnder | ClearOnOpen | HasBorder, 0x70);
  d.CursorHidden = 1;
  d.CursorShape = CursorBlock;
  DefineWindow(1, d);
  OpenWindow(1);
  // The border takes one cell from each side of 10, 5 to 30, 10. The attribute, block shape and
  // hidden flag come from the definition.
  EXPECT_EQ(Now(), (ConsoleSnapshot{{11, 6, 29, 9}, 1, 1, 0x70, 0x0107, 1}));
  EXPECT_EQ(WindowManager.CurrentWindow, 1);
  EXPECT_EQ(WindowStatus(1), StatusCurrent);
  EXPECT_EQ(WindowStatus(0), StatusOpen);
  EXPECT_EQ(WindowManager.ErrorOperation.Str(), "OpenWindow");

  ConsoleWrite("xy");
  // The attribute now differs from the definition's 0x70. Selecting the window again must restore
  // 0x71 and the cursor at column 3, which shows that the live state was saved and not rebuilt
  // from the definition.
  SetTextAttribute(0x71);
  const ConsoleSnapshot one = Now();
  EXPECT_EQ(one.X, 3);

  SelectWindow(0);
  EXPECT_EQ(Now(), zero);
  EXPECT_EQ(WindowManager.CurrentWindow, 0);
  SelectWindow(1);
  EXPECT_EQ(Now(), one);
  SelectWindow(1);  // selecting the current window keeps its state
  EXPECT_EQ(Now(), one);

  CloseWindow(1);
  EXPECT_EQ(Now(), zero);
  EXPECT_EQ(WindowManager.CurrentWindow, 0);
  // Closing the current window goes on to select the previous one, and the inner call leaves its
  // name here. Closing a window that is not current leaves "CloseWindow".
  EXPECT_EQ(WindowManager.ErrorOperation.Str(), "SelectWindow");
  EXPECT_EQ(WindowStatus(1), StatusClosed);
  EXPECT_EQ(ScreenBytes(), screen);

  // Closed, it can be opened again, and once purged defined anew.
  OpenWindow(1);
  CloseWindow(1);
  // Purging needs a closed window, hence the close before it. It frees the number, so the
  // DefineWindow below is not refused as a second definition.
  PurgeWindow(1);
  EXPECT_EQ(WindowStatus(1), StatusUndefined);
  DefineWindow(1, MakeDef(1, 1, 3, 3));
  EXPECT_EQ(WindowStatus(1), StatusClosed);
}

TEST_F(Windows, SelectWindowZeroReturnsToTheCursorLeftThere) {
  Start();
  MoveCursor(17, 12);
  DefineWindow(1, MakeDef(40, 2, 60, 8));
  OpenWindow(1);
  // Selecting another window does not close the one left behind; window 1 stays open and can be
  // selected again.
  SelectWindow(0);
  EXPECT_EQ(ConsoleCorners(), (Corners{1, 1, 80, 25}));
  EXPECT_EQ(CursorColumn(), 17);
  EXPECT_EQ(CursorRow(), 12);
  EXPECT_EQ(WindowStatus(1), StatusOpen);
}

TEST_F(Windows, ClosingAWindowUnderAnotherPutsItsCellsBackOverIt) {
  Start();
  FillPattern();
  const std::string screen = ScreenBytes();
  DefineWindow(1, MakeDef(5, 5, 20, 10, SaveUnder | ClearOnOpen, 0x1F));
  DefineWindow(2, MakeDef(15, 8, 30, 15, SaveUnder | ClearOnOpen, 0x2F));
  OpenWindow(1);
  OpenWindow(2);
  // The saved cells go back without regard to what was opened on top. The windows share columns 15
  // to 20 of rows 8 to 10, so cell 17, 9 shows the old pattern although window 2 is current and
  // still open.
  CloseWindow(1);
  EXPECT_EQ(WindowManager.CurrentWindow, 2);
  EXPECT_EQ(ConsoleCorners(), (Corners{15, 8, 30, 15}));
  EXPECT_EQ(WindowManager.ErrorOperation.Str(), "CloseWindow");
  for (int y = 1; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x) {
      bool inA = x >= 5 && x <= 20 && y >= 5 && y <= 10;
      bool inB = x >= 15 && x <= 30 && y >= 8 && y <= 15;
      // Window 1's rectangle is tested first because its restored cells win in the overlap; only
      // the rest of window 2 is blank in 0x2F.
      Cell expected = inA || !inB ? SnapshotCell(screen, x, y) : Cell{' ', 0x2F};
      ASSERT_EQ(CellAt(x, y), expected) << x << "," << y;
    }
}

struct CloseCase {
  const char* name;
  std::uint8_t flags;
  bool restored;  // the cells from before; else blanks in the window's attribute
  bool written;   // the text written stays
};

// Every case has ClearOnOpen, so the cells under the text are known blanks in 0x4F and what
// differs afterwards is due to the closing flags. With both ClearOnClose and SaveUnder the saved
// cells must win, so clearing has to come first.
TEST_F(Windows, WhatClosingLeaves) {
  const CloseCase cases[] = {
      {"without SaveUnder the cells stay", ClearOnOpen, false, true},
      {"ClearOnClose without SaveUnder", ClearOnOpen | ClearOnClose, false, false},
      {"SaveUnder puts the cells back", ClearOnOpen | SaveUnder, true, false},
      {"ClearOnClose comes before the saved cells", ClearOnOpen | ClearOnClose | SaveUnder, true,
       false},
  };
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    FillPattern();
    const std::string screen = ScreenBytes();
    DefineWindow(1, MakeDef(10, 5, 20, 8, c.flags, 0x4F));
    OpenWindow(1);
    ConsoleWrite("hello");
    CloseWindow(1);
    for (int y = 5; y <= 8; ++y)
      for (int x = 10; x <= 20; ++x) {
        Cell expected = c.restored ? SnapshotCell(screen, x, y) : Cell{' ', 0x4F};
        // Without a border the text starts in the window's first cell, so the five letters fill
        // columns 10 to 14 of row 5.
        if (c.written && y == 5 && x < 15) expected = {static_cast<std::uint8_t>("hello"[x - 10]), 0x4F};
        ASSERT_EQ(CellAt(x, y), expected) << x << "," << y;
      }
    // The cell just left of the window must keep the pattern whichever flags were used.
    EXPECT_EQ(CellAt(9, 5), SnapshotCell(screen, 9, 5));
    TearDown();
  }
}

// With HasBorder alone the text area starts one cell in, at 11, 6. Adding BorderInClient makes it
// the whole rectangle, so the cursor starts on the corner at 40, 5 and text can overwrite the
// border. Selecting each window again must give the same area as opening it did.
TEST_F(Windows, BorderedWindowCursorStartsInsideOrOnTheCorner) {
  Start();
  DefineWindow(1, MakeDef(10, 5, 30, 10, HasBorder, 0x1E));
  DefineWindow(2, MakeDef(40, 5, 60, 10, HasBorder | BorderInClient, 0x1E));
  OpenWindow(1);
  EXPECT_EQ(ScreenCursorX(), 11);
  EXPECT_EQ(ScreenCursorY(), 6);
  EXPECT_EQ(ConsoleCorners(), (Corners{11, 6, 29, 9}));
  OpenWindow(2);
  EXPECT_EQ(ScreenCursorX(), 40);
  EXPECT_EQ(ScreenCursorY(), 5);
  EXPECT_EQ(ConsoleCorners(), (Corners{40, 5, 60, 10}));
  // The titles leave the attribute at theirs; opening sets the window's back.
  EXPECT_EQ(Console.TextAttribute, 0x1E);
  SelectWindow(1);
  EXPECT_EQ(ConsoleCorners(), (Corners{11, 6, 29, 9}));
  SelectWindow(2);
  EXPECT_EQ(ConsoleCorners(), (Corners{40, 5, 60, 10}));
}

TEST_F(Windows, ThreeByThreeTextAreaIsItsMiddleCell) {
  Start();
  DefineWindow(1, MakeDef(10, 5, 12, 7, HasBorder | ClearOnOpen, 0x1E));
  OpenWindow(1);
  // Columns 10 to 12 and rows 5 to 7 lose one on each side, leaving a console window whose corners
  // coincide.
  EXPECT_EQ(ConsoleCorners(), (Corners{11, 6, 11, 6}));
  EXPECT_EQ(CellAt(11, 6), (Cell{' ', 0x1E}));
  EXPECT_EQ(CellAt(10, 5).Char, 0xDA);
}

TEST_F(Windows, UnusedFlagBitsChangeNothing) {
  std::string screens[2];
  ConsoleSnapshot states[2];
  for (int i = 0; i < 2; ++i) {
    Start();
    FillPattern();
    // The first turn runs without the extra bits and the second with all three. The console state
    // is taken while the window is open and the screen after it closes, so a bit that affected
    // either stage would show.
    std::uint8_t extra = i ? 0x04 | 0x40 | 0x80 : 0;
    DefineWindow(1, MakeDef(10, 5, 30, 10, HasBorder | ClearOnOpen | SaveUnder | extra, 0x1E));
    OpenWindow(1);
    ConsoleWrite("abc");
    states[i] = Now();
    CloseWindow(1);
    screens[i] = ScreenBytes();
    TearDown();
  }
  EXPECT_EQ(states[0], states[1]);
  EXPECT_EQ(screens[0], screens[1]);
}

TEST_F(Windows, StatusOfEachState) {
  Start();
  DefineWindow(1, MakeDef(1, 1, 10, 10));
  DefineWindow(2, MakeDef(1, 1, 10, 10));
  OpenWindow(2);
  OpenWindow(1);
  // A made-up error number shows that WindowStatus resets LastError even though it only answers a
  // question.
  WindowManager.LastError = 7;
  EXPECT_EQ(WindowStatus(1), StatusCurrent);
  EXPECT_EQ(WindowManager.LastError, 0);
  EXPECT_EQ(WindowStatus(2), StatusOpen);
  EXPECT_EQ(WindowStatus(0), StatusOpen);
  EXPECT_EQ(WindowStatus(3), StatusUndefined);
  // Window 2 is not current, so closing it selects nothing. The name checked last is therefore
  // still "CloseWindow", and WindowStatus has not overwritten it.
  CloseWindow(2);
  EXPECT_EQ(WindowStatus(2), StatusClosed);
  EXPECT_EQ(WindowManager.ErrorOperation.Str(), "CloseWindow");
}

}  // namespace
