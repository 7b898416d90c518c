// The window manager's start-up, and its exit handler, which runs at every
// end of the program.
#include "platform/base/runtime.h"
#include "platform/io/console.h"
#include "util/util_reset.h"
#include "vevede/vevede.h"
#include "vevede/window_slots.h"

WindowManagerState WindowManager;

// The handler joins the chain before InitWindows so that an error raised
// during start-up is reported too.
void StartWindowManager() {
  WindowManager.PreviousExitHandler = Runtime.ExitHandler;
  Runtime.ExitHandler = WindowExitHandler;
  InitWindows();
}

void InitWindows() {
  WindowManager.ErrorOperation = "initialization code";
  WindowManager.LastError = ErrNone;
  InitScreen();
  for (int n = 1; n < 256; ++n) WindowManager.WindowTable[n] = nullptr;
  WindowDef whole;
  whole.X1 = 1;
  whole.Y1 = 1;
  whole.X2 = WindowManager.ScreenWidth;
  whole.Y2 = WindowManager.ScreenHeight;
  whole.Attr = Console.TextAttribute;
  whole.CursorHidden = 0;
  whole.CursorShape = CursorKeep;
  whole.Flags = 0;
  WindowSlot* slot = NewSlot(whole);
  slot->State = StateOpen;
  WindowManager.WindowTable[0] = slot;
  ClearConsoleWindow();
  WindowManager.CurrentWindow = 0;
}

// Open windows stay as they are on the screen: nothing saved is put back.
void FreeAllWindows() {
  for (int n = 0; n < 256; ++n) ReleaseSlot(static_cast<std::uint8_t>(n));
}

void WindowExitHandler() {
  Runtime.ExitHandler = WindowManager.PreviousExitHandler;
  FreeAllWindows();
  SetConsoleWindow(1, 1, WindowManager.ScreenWidth, WindowManager.ScreenHeight);
  MoveCursor(1, WindowManager.ScreenHeight);
  RestoreStartCursor();
  if (WindowManager.ErrorAborted) WriteErrorReport();
}

void ResetWindowManager() {
  FreeAllWindows();
  WindowManager = WindowManagerState{};
  ResetUtil();
}
