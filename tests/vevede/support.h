// Running the window manager in-process on a chosen emulated adapter (a
// whole program run: RunAsProgram).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/pc/video_adapter.h"
#include "tests/support/program_run.h"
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

// Starts the console and the window manager on a freshly reset adapter, and
// releases everything afterwards.
class WindowTest : public testing::Test {
 protected:
  void TearDown() override;
  void Start(AdapterKind kind = AdapterKind::Vga, bool colour = true, std::uint8_t mode = 3,
             std::uint8_t columns = 80, std::uint8_t rows = 25);
};
