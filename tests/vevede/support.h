// Running the window manager in-process on a chosen emulated adapter.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/pc/video_adapter.h"
#include "tests/support/screen_cells.h"
#include "vevede/vevede.h"

// The console cursor as screen column and row (1-based).
int ScreenCursorX();
int ScreenCursorY();

// The console window's corners.
struct Corners {
  int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  bool operator==(const Corners&) const = default;
};
Corners ConsoleCorners();

// A window definition with the given rectangle, flags and attribute; single
// border in 0x1F, cursor kept.
WindowDef MakeDef(int x1, int y1, int x2, int y2, std::uint8_t flags = 0,
                  std::uint8_t attr = 0x07);

// Runs body as a whole program (the exit chain runs at its end) and returns
// the exit code. probe, if given, runs first in the exit chain, before the
// window manager's handler releases the windows.
int RunAsProgram(const std::function<void()>& body,
                 const std::function<void()>& probe = nullptr);

// Starts the console and the window manager on a freshly reset adapter, and
// releases everything afterwards.
class WindowTest : public testing::Test {
 protected:
  void TearDown() override;
  void Start(AdapterKind kind = AdapterKind::Vga, bool colour = true, std::uint8_t mode = 3,
             std::uint8_t columns = 80, std::uint8_t rows = 25);
};
