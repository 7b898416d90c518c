// Every refused operation raises one code, after the checks before it.
#include "tests/vevede/support.h"

#include "platform/base/heap.h"
#include "platform/io/console.h"

namespace {

using WindowChecks = WindowTest;

// The body runs as a whole program that is expected to end in an error; code is the error number
// and operation the name of the routine that refused.
struct CheckCase {
  const char* name;
  std::function<void()> body;
  std::uint8_t code;
  const char* operation;
};

// Valid on the default 80 by 25 screen, so a case using it can fail only for the reason it sets
// out to show.
const WindowDef kPlain = MakeDef(10, 5, 20, 10);

// Several cases break two rules at once to pin the order of the checks. Window 0 is refused before
// its coordinates are looked at, an existing definition before the new coordinates, and
// coordinates off the screen before a border that does not fit. A border needs at least 3 columns
// and 3 rows, so columns 5 to 6 are too few. Number 255 is a valid table index, so opening it
// reports an undefined window.
TEST_F(WindowChecks, EachRefusalRaisesItsCodeInOrder) {
  const CheckCase cases[] = {
      {"define 0, coordinates also wrong", [] { DefineWindow(0, MakeDef(0, 0, 99, 99)); },
       ErrWindowZero, "DefineWindow"},
      {"define twice", [] { DefineWindow(3, kPlain); DefineWindow(3, MakeDef(1, 1, 2, 2)); },
       ErrAlreadyDefined, "DefineWindow"},
      {"defined twice with wrong coordinates",
       [] { DefineWindow(3, kPlain); DefineWindow(3, MakeDef(0, 0, 0, 0)); },
       ErrAlreadyDefined, "DefineWindow"},
      {"X1 0", [] { DefineWindow(1, MakeDef(0, 1, 5, 5)); }, ErrBadCoords, "DefineWindow"},
      {"Y1 0", [] { DefineWindow(1, MakeDef(1, 0, 5, 5)); }, ErrBadCoords, "DefineWindow"},
      {"X2 past the width", [] { DefineWindow(1, MakeDef(1, 1, 81, 25)); }, ErrBadCoords,
       "DefineWindow"},
      {"Y2 past the height", [] { DefineWindow(1, MakeDef(1, 1, 80, 26)); }, ErrBadCoords,
       "DefineWindow"},
      {"X2 left of X1", [] { DefineWindow(1, MakeDef(6, 1, 5, 5)); }, ErrBadCoords,
       "DefineWindow"},
      {"Y2 above Y1", [] { DefineWindow(1, MakeDef(1, 6, 5, 5)); }, ErrBadCoords,
       "DefineWindow"},
      {"bordered and out of the screen: 1 before 2",
       [] { DefineWindow(1, MakeDef(0, 1, 1, 1, HasBorder)); }, ErrBadCoords, "DefineWindow"},
      {"bordered one cell", [] { DefineWindow(1, MakeDef(5, 5, 5, 5, HasBorder)); },
       ErrBadBorderCoords, "DefineWindow"},
      {"bordered two columns", [] { DefineWindow(1, MakeDef(5, 5, 6, 9, HasBorder)); },
       ErrBadBorderCoords, "DefineWindow"},
      {"bordered two rows", [] { DefineWindow(1, MakeDef(5, 5, 9, 6, HasBorder)); },
       ErrBadBorderCoords, "DefineWindow"},
      {"purge 0", [] { PurgeWindow(0); }, ErrWindowZero, "PurgeWindow"},
      {"purge undefined", [] { PurgeWindow(5); }, ErrUndefinedWindow, "PurgeWindow"},
      {"purge open", [] { DefineWindow(5, kPlain); OpenWindow(5); PurgeWindow(5); },
       ErrWindowOpen, "PurgeWindow"},
      {"open 0", [] { OpenWindow(0); }, ErrWindowZero, "OpenWindow"},
      {"open undefined", [] { OpenWindow(255); }, ErrUndefinedWindow, "OpenWindow"},
      {"open open", [] { DefineWindow(2, kPlain); OpenWindow(2); OpenWindow(2); },
       ErrWindowOpen, "OpenWindow"},
      {"select undefined", [] { SelectWindow(9); }, ErrUndefinedWindow, "SelectWindow"},
      {"select closed", [] { DefineWindow(9, kPlain); SelectWindow(9); }, ErrWindowNotOpen,
       "SelectWindow"},
      {"close 0", [] { CloseWindow(0); }, ErrWindowZero, "CloseWindow"},
      {"close undefined", [] { CloseWindow(4); }, ErrUndefinedWindow, "CloseWindow"},
      {"close closed", [] { DefineWindow(4, kPlain); CloseWindow(4); }, ErrWindowNotOpen,
       "CloseWindow"},
      {"close closed after open and close",
       [] { DefineWindow(4, kPlain); OpenWindow(4); CloseWindow(4); CloseWindow(4); },
       ErrWindowNotOpen, "CloseWindow"},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh window manager, since several of them reuse the same window numbers
    // and a leftover definition would change which check fires.
    Start();
    // If the second function were never called, 0xEE would remain and the comparison with the
    // expected code would fail.
    std::uint8_t seenCode = 0xEE;
    std::string seenOperation;
    int exit = RunAsProgram(c.body, [&] {
      seenCode = WindowManager.LastError;
      seenOperation = WindowManager.ErrorOperation.Str();
    });
    EXPECT_EQ(exit, c.code);  // the error number is the exit code
    EXPECT_TRUE(WindowManager.ErrorAborted);
    EXPECT_EQ(seenCode, c.code);
    EXPECT_EQ(seenOperation, c.operation);
    TearDown();
  }
}

TEST_F(WindowChecks, SecondDefinitionLeavesTheFirstInPlace) {
  Start();
  WindowDef first = MakeDef(10, 5, 20, 10, 0, 0x1E);
  WindowDef kept;
  // The second DefineWindow ends the run, so the slot is copied in the function that RunAsProgram
  // calls at the end; LastError is read after the run.
  RunAsProgram([&] {
    DefineWindow(3, first);
    DefineWindow(3, MakeDef(1, 1, 2, 2, 0, 0x4F));
  }, [&] { kept = WindowManager.WindowTable[3]->Def; });
  EXPECT_EQ(WindowManager.LastError, ErrAlreadyDefined);
  EXPECT_EQ(kept.X1, 10);
  EXPECT_EQ(kept.X2, 20);
  EXPECT_EQ(kept.Attr, 0x1E);
}

// Opening A, then B, then closing A leaves B current with A gone from under
// it; closing B then finds its previous window closed and keeps B open.
TEST_F(WindowChecks, ClosingCurrentWindowWhosePreviousIsClosed) {
  Start();
  std::uint8_t stateB = 0, current = 0;
  Corners corners;
  // Window 2 remembers window 1 as the one to return to. Closing 1 while 2 is current leaves 2
  // current, so only the second close meets the closed predecessor.
  RunAsProgram([] {
    DefineWindow(1, MakeDef(5, 5, 20, 10));
    DefineWindow(2, MakeDef(15, 8, 30, 15));
    OpenWindow(1);
    OpenWindow(2);
    CloseWindow(1);
    CloseWindow(2);
  }, [&] {
    current = WindowManager.CurrentWindow;
    stateB = WindowManager.WindowTable[2]->State;
    corners = ConsoleCorners();
  });
  EXPECT_EQ(WindowManager.LastError, ErrNoPrevious);
  // The refusal comes before window 2 gives anything up: it is still current, its state is still
  // open, and the console window is still its rectangle.
  EXPECT_EQ(current, 2);
  EXPECT_EQ(stateB, StateOpen);
  EXPECT_EQ(corners, (Corners{15, 8, 30, 15}));
}

// The smallest and largest rectangles that pass: the full screen, one cell in the last corner, and
// a bordered 3 by 3. The fourth has BorderInClient without HasBorder, so the border's minimum size
// does not apply to its single cell.
TEST_F(WindowChecks, SizeEdgesAccepted) {
  Start();
  DefineWindow(1, MakeDef(1, 1, 80, 25));
  DefineWindow(2, MakeDef(80, 25, 80, 25));
  DefineWindow(3, MakeDef(7, 7, 9, 9, HasBorder));
  DefineWindow(4, MakeDef(1, 1, 1, 1, BorderInClient));
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(WindowStatus(static_cast<std::uint8_t>(n)), StatusClosed);
  // DefineWindow records its name even when it succeeds, and the WindowStatus calls above do not
  // replace it.
  EXPECT_EQ(WindowManager.ErrorOperation.Str(), "DefineWindow");
  EXPECT_EQ(WindowManager.LastError, ErrNone);
}

// A definition is a copy: changing the caller's record afterwards changes nothing.
TEST_F(WindowChecks, DefinitionIsCopied) {
  Start();
  WindowDef d = MakeDef(10, 5, 20, 10, ClearOnOpen, 0x1E);
  DefineWindow(1, d);
  // Both fields change between definition and opening. Had the window manager kept a reference,
  // the window would start at column 1 with attribute 0x4F; ClearOnOpen makes the attribute
  // visible in the cells.
  d.X1 = 1;
  d.Attr = 0x4F;
  OpenWindow(1);
  EXPECT_EQ(ConsoleCorners(), (Corners{10, 5, 20, 10}));
  EXPECT_EQ(CellAt(10, 5), (Cell{' ', 0x1E}));
}

// A save buffer the heap cannot give ends the program with run-time error
// 203 inside OpenWindow, after the current window's console state was saved
// and before anything of the new window happened.
TEST_F(WindowChecks, RefusedSaveBufferEndsAfterTheCurrentStateWasSaved) {
  Start();
  DefineWindow(1, MakeDef(10, 5, 20, 10, SaveUnder | ClearOnOpen, 0x4F));
  // Window 0 gets a cursor, attribute, shape and hidden flag that differ from those at start-up,
  // so finding them in its slot proves they were saved during this OpenWindow.
  MoveCursor(7, 3);
  SetTextAttribute(0x1E);
  SetCursorShape(0x0405);
  SetCursorHidden(1);
  // The budget equals what is already in use, so the next request fails: here the save buffer of
  // 11 * 6 * 2 = 132 bytes. It is set after DefineWindow, which needs heap for its slot.
  SetHeapBudget(HeapInUse());
  const std::string screen = ScreenBytes();
  WindowSlot zero, one;
  Corners corners;
  int code = RunAsProgram([] { OpenWindow(1); }, [&] {
    zero = *WindowManager.WindowTable[0];
    one = *WindowManager.WindowTable[1];
    corners = ConsoleCorners();
  });
  EXPECT_EQ(code, 203);
  // The run-time error comes from the heap and not from the window manager's own checks, so the
  // flag that those checks set stays false.
  EXPECT_FALSE(WindowManager.ErrorAborted);
  EXPECT_EQ(zero.SavedX, 7);
  EXPECT_EQ(zero.SavedY, 3);
  EXPECT_EQ(zero.SavedAttr, 0x1E);
  EXPECT_EQ(zero.SavedCursorShape, 0x0405);
  EXPECT_EQ(zero.SavedCursorHidden, 1);
  // Window 1 is still closed and owns no buffer, so releasing the windows afterwards has nothing
  // half-made to deal with.
  EXPECT_EQ(one.State, 0);
  EXPECT_EQ(one.SaveBuffer, nullptr);
  EXPECT_EQ(corners, (Corners{1, 1, 80, 25}));
  EXPECT_EQ(ScreenBytes(), screen);
}

}  // namespace
