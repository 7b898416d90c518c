// The screen's size, its video memory address and the display adapter,
// measured once at the window manager's start-up.
#include "platform/io/console.h"
#include "vevede/vevede.h"
#include "vevede/video_calls.h"

namespace {

// Kept: fixed page sizes, 2,048 bytes at 40 columns and 4,096 otherwise.
// The adapter rounds a page of a screen larger than 80 x 25 up to whole
// units instead (PageSegment), so the two differ for pages above 0 there;
// the program uses page 0 only, where they agree.
std::uint16_t ComputeVideoSegment() {
  std::uint16_t page = ActivePage();
  std::uint16_t segment = WindowManager.ScreenWidth == 40 ? 0xB000 + page * 0x80 : 0xB000 + page * 0x100;
  if (IsColorMode()) segment += 0x800;
  return segment;
}

}  // namespace

bool IsColorMode() {
  std::uint8_t mode, page;
  ReadVideoMode(mode, page);
  return mode != 7;
}

std::uint8_t ActivePage() {
  std::uint8_t mode, page;
  ReadVideoMode(mode, page);
  return page;
}

std::uint16_t VideoSegment() { return WindowManager.ScreenSegment; }

std::uint8_t DetectDisplay() {
  Registers r{};
  r.AX = 0x1A00;
  VideoInterrupt(r);
  if (r.AL == 0x1A) {
    if (r.BL == 7 || r.BL == 8) {
      // Lets a VGA take cursor shapes in 8-line cell units whatever its font.
      Registers e{};
      e.AX = 0x1200;
      e.BL = 0x34;
      VideoInterrupt(e);
      return DisplayVga;
    }
    if (r.BL == 4 || r.BL == 5) return DisplayEga;
  }
  r = Registers{};
  r.AH = 0x12;
  r.BX = 0xFF10;
  VideoInterrupt(r);
  return r.BH == 0 || r.BH == 1 ? DisplayEga : DisplayOther;
}

void InitScreen() {
  int x1, y1, x2, y2;
  GetConsoleWindow(x1, y1, x2, y2);
  WindowManager.ScreenWidth = static_cast<std::uint8_t>(x2);
  WindowManager.ScreenHeight = static_cast<std::uint8_t>(y2);
  WindowManager.ScreenSegment = ComputeVideoSegment();
  switch (DetectDisplay()) {
    case DisplayVga: WindowManager.EightLineCursor = 1; break;
    case DisplayEga: WindowManager.EightLineCursor = 0; break;
    default: WindowManager.EightLineCursor = IsColorMode() ? 1 : 0; break;
  }
  WindowManager.NormalCursorShape = WindowManager.EightLineCursor ? 0x0607 : 0x0B0C;
  WindowManager.BlockCursorShape = WindowManager.EightLineCursor ? 0x0107 : 0x010C;
  WindowManager.StartCursorShape = GetCursorShape();
  WindowManager.StartCursorHidden = GetCursorHidden();
}
