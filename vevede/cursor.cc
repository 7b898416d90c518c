// The hardware cursor's shape and visibility. Bit 5 of the start line is the
// adapter's cursor-off bit: a shape never carries it, only SetCursorHidden
// sets it, so a shape can never hide or show the cursor.
#include "vevede/vevede.h"
#include "vevede/video_calls.h"

namespace {

constexpr std::uint8_t kHiddenBit = 0x20;

Registers CursorOfActivePage(std::uint8_t& mode) {
  std::uint8_t page;
  ReadVideoMode(mode, page);
  return ReadCursor(page);
}

void SetCursorType(std::uint8_t start, std::uint8_t end) {
  Registers r{};
  r.AH = 0x01;
  r.CH = start;
  r.CL = end;
  VideoInterrupt(r);
}

}  // namespace

std::uint16_t GetCursorShape() {
  std::uint8_t mode;
  Registers r = CursorOfActivePage(mode);
  std::uint16_t shape = r.CX & ~(kHiddenBit << 8);
  // A monochrome BIOS may report the colour default; its cell has 14 lines.
  if (mode == 7 && shape == 0x0607) return 0x0B0C;
  return shape;
}

void ApplyCursorShape(std::uint16_t shape) {
  std::uint8_t mode;
  Registers r = CursorOfActivePage(mode);
  std::uint8_t start = static_cast<std::uint8_t>(((shape >> 8) & ~kHiddenBit) | (r.CH & kHiddenBit));
  SetCursorType(start, static_cast<std::uint8_t>(shape & 0xFF));
}

void SetCursorShape(std::uint16_t shape) {
  switch (shape) {
    case CursorKeep: return;
    case CursorNormal: ApplyCursorShape(WindowManager.NormalCursorShape); return;
    case CursorBlock: ApplyCursorShape(WindowManager.BlockCursorShape); return;
    default: ApplyCursorShape(shape); return;
  }
}

std::uint8_t GetCursorHidden() {
  std::uint8_t mode;
  Registers r = CursorOfActivePage(mode);
  return (r.CH & kHiddenBit) ? 1 : 0;
}

// Any value other than 0 hides, so that only the cursor-off bit can change.
void SetCursorHidden(std::uint8_t hidden) {
  std::uint8_t mode;
  Registers r = CursorOfActivePage(mode);
  std::uint8_t start = static_cast<std::uint8_t>((r.CH & ~kHiddenBit) | (hidden ? kHiddenBit : 0));
  SetCursorType(start, r.CL);
}

void RestoreStartCursor() {
  ApplyCursorShape(WindowManager.StartCursorShape);
  SetCursorHidden(WindowManager.StartCursorHidden);
}
