// Code page 437 to Unicode, for what a person reads.
#pragma once

#include <cstdint>
#include <string>

// The UTF-8 of a byte's glyph: 0x00 a space, 0x01-0x1F and 0x7F their
// graphics, 0xFF U+00A0.
const char* Cp437ToUtf8(std::uint8_t byte);
// An ASCII stand-in for a terminal whose locale is not UTF-8.
char Cp437ToAscii(std::uint8_t byte);
