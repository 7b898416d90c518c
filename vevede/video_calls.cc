// The two BIOS questions that the screen and cursor primitives share.
#include "vevede/video_calls.h"

void ReadVideoMode(std::uint8_t& mode, std::uint8_t& page) {
  Registers r{};
  r.AH = 0x0F;
  VideoInterrupt(r);
  mode = r.AL;
  page = r.BH;
}

Registers ReadCursor(std::uint8_t page) {
  Registers r{};
  r.AH = 0x03;
  r.BH = page;
  VideoInterrupt(r);
  return r;
}
