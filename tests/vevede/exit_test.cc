// The exit handler: at every end the windows are released without touching
// the screen, and the cursor is left on the last row as it was at start-up.
#include "tests/vevede/support.h"

#include "platform/base/heap.h"
#include "platform/base/runtime.h"
#include "platform/io/console.h"

namespace {

using WindowExit = WindowTest;

// Starts with a hidden block-ish cursor, so that its return is visible.
void StartWithCursor(std::uint16_t type) {
  ResetWindowManager();
  ResetAdapter();
  Adapter.CursorType = type;
  ConsoleStartup();
  StartWindowManager();
}

WindowDef StatusLike() {
  WindowDef d = MakeDef(11, 5, 66, 15, ClearOnOpen | SaveUnder | HasBorder | BorderInClient, 0x70);
  d.CursorHidden = 1;
  d.CursorShape = CursorBlock;
  d.TopTitle = "Title";
  d.TopTitleAlign = AlignCenter;
  return d;
}

struct EndCase {
  const char* name;
  std::uint16_t startType;
  void (*end)();
  int exitCode;
};

TEST_F(WindowExit, EveryEndLeavesTheScreenAndRestoresTheCursor) {
  const EndCase cases[] = {
      {"body returns", 0x0607, [] {}, 0},
      {"halt", 0x0B0C, [] { Halt(0); }, 0},
      {"run-time error", 0x2607, [] { RunError(2); }, 2},
      {"heap exhausted", 0x0405, [] { SetHeapBudget(HeapInUse()); DefineWindow(2, StatusLike()); },
       203},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    StartWithCursor(c.startType);
    FillPattern();
    std::string screen;
    int code = RunAsProgram([&] {
      DefineWindow(1, StatusLike());
      OpenWindow(1);
      ConsoleWrite("progress");
      DefineWindow(3, MakeDef(20, 20, 30, 22, SaveUnder | ClearOnOpen, 0x4F));
      OpenWindow(3);
      screen = ScreenBytes();
      c.end();
    });
    EXPECT_EQ(code, c.exitCode);
    EXPECT_FALSE(WindowManager.ErrorAborted);
    // No saved cells were put back, and nothing was printed.
    EXPECT_EQ(ScreenBytes(), screen);
    EXPECT_EQ(ScreenCursorX(), 1);
    EXPECT_EQ(ScreenCursorY(), 25);
    EXPECT_EQ(ConsoleCorners(), (Corners{1, 1, 80, 25}));
    EXPECT_EQ(Adapter.CursorType, c.startType);
    for (int n = 0; n < 256; ++n) ASSERT_EQ(WindowManager.WindowTable[n], nullptr) << n;
    EXPECT_EQ(HeapInUse(), 0u);
    EXPECT_EQ(Runtime.ExitHandler, nullptr);
    TearDown();
  }
}

// The handler chains: the one installed before the window manager still runs.
namespace chained {
int Calls = 0;
void Handler() { ++Calls; }
}  // namespace chained

TEST_F(WindowExit, HandlerBeforeTheWindowManagerStillRuns) {
  ResetAdapter();
  ConsoleStartup();
  chained::Calls = 0;
  Runtime.ExitHandler = chained::Handler;
  StartWindowManager();
  EXPECT_EQ(Runtime.ExitHandler, WindowExitHandler);
  RunAsProgram([] { OpenWindow(0); });
  EXPECT_EQ(chained::Calls, 1);
  EXPECT_TRUE(WindowManager.ErrorAborted);
  EXPECT_EQ(RowText(24), "Illegal window zero operation in OpenWindow");
}

}  // namespace
