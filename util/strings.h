// Pure functions over ShortStrings, and the views they are made of. Blanks
// are space and tab only; only the ASCII letters have a case. Widths and
// counts are 0 to 255.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/base/short_string.h"

using Text = ShortString<255>;

// The views: no copy of a whole text between the steps.
std::string_view TrimLeftView(std::string_view s);
std::string_view TrimRightView(std::string_view s);
std::string_view TrimView(std::string_view s);
// s with the letters a to z upper-cased, written at out (s.size() bytes).
void UpperInto(char* out, std::string_view s);
// s trimmed, cut to width and padded with spaces on the right: exactly
// width bytes written at out.
void FitInto(char* out, std::string_view s, int width);
// The same, centred (the odd blank goes right); a longer text is cut.
void CenterInto(char* out, std::string_view s, int width);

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
