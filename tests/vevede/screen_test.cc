/*
 * Checks what the window manager learns from the adapter at start-up: video segment, page, screen
 * size, display type and cursor shapes, and the first window it makes. Each case sets up an
 * emulated adapter, starts the console, then the window manager, and reads the results from
 * WindowManager and the adapter. That order matters, since the start-up code takes its values from
 * the state the adapter is in at that moment.
 */
#include "tests/vevede/support.h"

#include "platform/io/console.h"

namespace {

using Screen = WindowTest;

struct SegmentCase {
  const char* name;
  AdapterKind kind;
  bool colour;
  std::uint8_t mode, columns, page;
  std::uint16_t segment;
};

// A page of 80 by 25 cells takes 4096 bytes, or 0x100 paragraphs, so page 1 is at 0xB800 + 0x100 =
// 0xB900. With 40 columns it takes 2048 bytes, so page 1 is at 0xB880.
TEST_F(Screen, VideoSegmentOfEachModeAndPage) {
  const SegmentCase cases[] = {
      {"colour 80, page 0", AdapterKind::Vga, true, 3, 80, 0, 0xB800},
      {"colour 80, page 1", AdapterKind::Vga, true, 3, 80, 1, 0xB900},
      {"colour 40, page 0", AdapterKind::Cga, true, 1, 40, 0, 0xB800},
      {"colour 40, page 1", AdapterKind::Cga, true, 1, 40, 1, 0xB880},
      {"mode 7", AdapterKind::Mda, false, 7, 80, 0, 0xB000},
      {"mode 7, page 1", AdapterKind::Ega, false, 7, 80, 1, 0xB100},
  };
  for (const SegmentCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetAdapter(c.kind, c.colour, c.mode, c.columns, 25);
    // The page is set between the reset and the console's start, which is why this test does not
    // use Start: that runs both in one go.
    Adapter.ActivePage = c.page;
    ConsoleStartup();
    StartWindowManager();
    EXPECT_EQ(VideoSegment(), c.segment);
    EXPECT_EQ(WindowManager.ScreenWidth, c.columns);
    EXPECT_EQ(WindowManager.ScreenHeight, 25);
    EXPECT_EQ(IsColorMode(), c.mode != 7);
    EXPECT_EQ(ActivePage(), c.page);
    TearDown();
  }
}

struct DisplayCase {
  const char* name;
  AdapterKind kind;
  bool colour;
  std::uint8_t mode;
  std::uint8_t display;
  std::uint8_t eightLine;
  std::uint16_t normal, block;
};

TEST_F(Screen, DisplayAndCursorShapesOfEachAdapter) {
  const DisplayCase cases[] = {
      {"VGA colour", AdapterKind::Vga, true, 3, DisplayVga, 1, 0x0607, 0x0107},
      {"VGA monochrome", AdapterKind::Vga, false, 7, DisplayVga, 1, 0x0607, 0x0107},
      {"EGA colour", AdapterKind::Ega, true, 3, DisplayEga, 0, 0x0B0C, 0x010C},
      {"EGA monochrome", AdapterKind::Ega, false, 7, DisplayEga, 0, 0x0B0C, 0x010C},
      {"CGA", AdapterKind::Cga, true, 3, DisplayOther, 1, 0x0607, 0x0107},
      {"CGA 40 columns", AdapterKind::Cga, true, 1, DisplayOther, 1, 0x0607, 0x0107},
      {"MDA", AdapterKind::Mda, false, 7, DisplayOther, 0, 0x0B0C, 0x010C},
  };
  for (const DisplayCase& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.kind, c.colour, c.mode, c.mode == 1 ? 40 : 80, 25);
    EXPECT_EQ(DetectDisplay(), c.display);
    EXPECT_EQ(WindowManager.EightLineCursor, c.eightLine);
    EXPECT_EQ(WindowManager.NormalCursorShape, c.normal);
    EXPECT_EQ(WindowManager.BlockCursorShape, c.block);
    // Block comes first, so the normal shape checked afterwards must have been written by the
    // second call and cannot be left from start-up.
    SetCursorShape(CursorBlock);
    EXPECT_EQ(Adapter.CursorType, c.block);
    SetCursorShape(CursorNormal);
    EXPECT_EQ(Adapter.CursorType, c.normal);
    TearDown();
  }
}

TEST_F(Screen, StartUpClearsTheScreenAndMakesWindowZero) {
  ResetAdapter();
  FillPattern();
  // This must follow FillPattern, which would overwrite it, and precede start-up, which reads it.
  // The attribute then turns up in window 0's definition and in every cleared cell.
  CellPointer(0, 0, 0)[1] = 0x1E;  // the cell under the cursor gives the attribute
  ConsoleStartup();
  StartWindowManager();
  EXPECT_EQ(WindowManager.ErrorOperation.Str(), "initialization code");
  EXPECT_EQ(WindowManager.CurrentWindow, 0);
  EXPECT_EQ(WindowStatus(0), StatusCurrent);
  for (int n = 1; n < 256; ++n) EXPECT_EQ(WindowManager.WindowTable[n], nullptr);
  ASSERT_NE(WindowManager.WindowTable[0], nullptr);
  const WindowDef& d = WindowManager.WindowTable[0]->Def;
  EXPECT_EQ(d.X1, 1);
  EXPECT_EQ(d.Y1, 1);
  EXPECT_EQ(d.X2, 80);
  EXPECT_EQ(d.Y2, 25);
  EXPECT_EQ(d.Attr, 0x1E);
  EXPECT_EQ(d.CursorShape, CursorKeep);
  for (int y = 1; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x) ASSERT_EQ(CellAt(x, y), (Cell{' ', 0x1E})) << x << "," << y;
  EXPECT_EQ(ScreenCursorX(), 1);
  EXPECT_EQ(ScreenCursorY(), 1);
}

TEST_F(Screen, SizeComesFromTheConsoleWindow) {
  // Mode 3 with 132 columns and 50 rows shows that the size is not worked out from the mode
  // number. The window reaching the far corner is accepted only if the coordinate check uses that
  // size too.
  Start(AdapterKind::Vga, true, 3, 132, 50);
  EXPECT_EQ(WindowManager.ScreenWidth, 132);
  EXPECT_EQ(WindowManager.ScreenHeight, 50);
  DefineWindow(1, MakeDef(1, 1, 132, 50));
  EXPECT_EQ(WindowStatus(1), StatusClosed);
}

}  // namespace
