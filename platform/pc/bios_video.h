// The BIOS video service (interrupt 10h) on the emulated adapter.
#pragma once

#include <cstdint>

// A register record: AX, BX, CX, DX and their byte halves (little-endian, as
// on the PC: AL is the low byte of AX).
struct Registers {
  union { std::uint16_t AX; struct { std::uint8_t AL, AH; }; };
  union { std::uint16_t BX; struct { std::uint8_t BL, BH; }; };
  union { std::uint16_t CX; struct { std::uint8_t CL, CH; }; };
  union { std::uint16_t DX; struct { std::uint8_t DL, DH; }; };
};

// Functions 00h, 01h, 02h, 03h, 08h, 09h, 0Eh, 0Fh, 12h (BL 10h, 34h) and 1Ah,
// answered as the adapter in Adapter would; other calls leave the registers.
void VideoInterrupt(Registers& r);
