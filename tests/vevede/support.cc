// The window tests' shared pieces: cursor and corners, definitions, the
// window manager started on a chosen adapter.
#include "tests/vevede/support.h"

#include <cstdint>

#include "platform/base/heap.h"
#include "platform/io/console.h"

int ScreenCursorX() { return Adapter.CursorColumn[0] + 1; }
int ScreenCursorY() { return Adapter.CursorRow[0] + 1; }

Corners ConsoleCorners() {
  Corners c;
  GetConsoleWindow(c.X1, c.Y1, c.X2, c.Y2);
  return c;
}

WindowDef MakeDef(int x1, int y1, int x2, int y2, std::uint8_t flags, std::uint8_t attr) {
  WindowDef d;
  d.X1 = static_cast<std::uint8_t>(x1);
  d.Y1 = static_cast<std::uint8_t>(y1);
  d.X2 = static_cast<std::uint8_t>(x2);
  d.Y2 = static_cast<std::uint8_t>(y2);
  d.Attr = attr;
  d.CursorShape = CursorKeep;
  for (int i = 0; i < 8; ++i) d.Border[i] = BorderSets[BorderSingle][i];
  d.BorderAttr = 0x1F;
  d.Flags = flags;
  return d;
}

void WindowTest::Start(AdapterKind kind, bool colour, std::uint8_t mode, std::uint8_t columns,
                       std::uint8_t rows) {
  // A test may start again after its TearDown: from a program's start.
  ResetWindowManager();
  ResetAdapter(kind, colour, mode, columns, rows);
  ConsoleStartup();
  StartWindowManager();
}

void WindowTest::TearDown() {
  FreeAllWindows();
  EXPECT_EQ(HeapInUse(), 0u) << "a slot or save buffer was not given back";
}
