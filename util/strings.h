// Pure functions over ShortStrings. Blanks are space and tab only; only the
// ASCII letters have a case. Widths and counts are 0 to 255.
#pragma once

#include <cstdint>

#include "platform/base/short_string.h"

using Text = ShortString<255>;

Text UpperText(const Text& s);
Text LowerText(const Text& s);
char LowerChar(char ch);
Text TrimLeft(const Text& s);
Text TrimRight(const Text& s);
Text LeftPart(const Text& s, std::uint8_t n);
Text RightPart(const Text& s, std::uint8_t n);
// Spaces after (PadRight) or before (PadLeft) s up to width; never cuts.
Text PadRight(const Text& s, std::uint8_t width);
Text PadLeft(const Text& s, std::uint8_t width);
Text RepeatChar(char ch, std::uint8_t n);
// Trimmed, cut to width, left-aligned and padded: exactly width characters.
Text FitText(const Text& s, std::uint8_t width);
// Trimmed, cut to width, centred (the odd blank goes right): exactly width characters.
Text CenterText(const Text& s, std::uint8_t width);
// Exactly n digits of value, most significant first; higher digits left out.
Text HexDigits(std::uint16_t value, std::uint8_t n);
Text OctDigits(std::uint16_t value, std::uint8_t n);
Text BinDigits(std::uint16_t value, std::uint8_t n);
Text StripHighBits(const Text& s);
