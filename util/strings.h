// Pure functions over ShortStrings, and the views they are made of. Blanks
// are space and tab only; only the ASCII letters have a case. Widths and
// counts are 0 to 255.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/base/short_string.h"

using Text = ShortString<255>;

// A space or a tab; most bytes are told from them by one comparison.
inline bool IsBlank(char c) {
  unsigned char b = static_cast<unsigned char>(c);
  return b <= ' ' && (b == ' ' || b == '\t');
}
// The views: no copy of a whole text between the steps.
inline std::string_view TrimLeftView(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return std::string_view(s.data() + i, s.size() - i);
}
inline std::string_view TrimRightView(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && IsBlank(s[n - 1])) --n;
  return std::string_view(s.data(), n);
}
inline std::string_view TrimView(std::string_view s) { return TrimLeftView(TrimRightView(s)); }
// s with the letters a to z upper-cased, written at out (s.size() bytes).
void UpperInto(char* out, std::string_view s);
// s trimmed, cut to width and padded with spaces on the right: exactly
// width bytes written at out.
void FitInto(char* out, std::string_view s, int width);
// n bytes copied, a short run (at most 32) without a call: the pieces of a
// list line are mostly that short, and a call costs more than the copy.
inline void CopyShort(char* out, const char* from, std::size_t n) {
  if (n > 32) {
    std::memcpy(out, from, n);
  } else if (n >= 8) {
    // Overlapping copies of 8 or 4 bytes cover any length up to 32.
    for (std::size_t i = 0; i + 8 < n; i += 8) std::memcpy(out + i, from + i, 8);
    std::memcpy(out + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(out, from, 4);
    std::memcpy(out + n - 4, from + n - 4, 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) out[i] = from[i];
  }
}
// Sixteen bytes, handled together.
using ByteChunk = unsigned char __attribute__((vector_size(16)));
// In each byte with its high bit clear (a CP437 letter above 0x7F keeps its
// case), 0x61 to 0x7A loses bit 5: 16, 8 or 4 bytes at a time. In a word,
// no byte's sum carries into the next.
inline ByteChunk UpperChunk(ByteChunk x) {
  ByteChunk letters = reinterpret_cast<ByteChunk>(ByteChunk(x - 'a') < 26);  // 0xFF at a to z
  return x ^ (letters & 0x20);
}
template <typename Word>
inline Word UpperWord(Word x) {
  constexpr Word Ones = Word(0x0101010101010101u);
  Word low7 = x & Word(0x7F * Ones);
  Word fromA = low7 + Word((0x80 - 'a') * Ones);      // high bit: at least 'a'
  Word pastZ = low7 + Word((0x80 - 'z' - 1) * Ones);  // high bit: beyond 'z'
  Word letters = fromA & ~pastZ & ~x & Word(0x80 * Ones);
  return x ^ Word(letters >> 2);
}
// n bytes copied with the letters a to z upper-cased, without a call, as
// few pieces of 16, 8 or 4 bytes as cover them; the pieces may overlap, as
// a byte upper-cased twice stays as it is.
inline void CopyUpper(char* out, const char* from, std::size_t n) {
  auto pieces = [&](auto piece, auto upper) {
    auto at = [&](std::size_t i) {
      std::memcpy(&piece, from + i, sizeof piece);
      piece = upper(piece);
      std::memcpy(out + i, &piece, sizeof piece);
    };
    for (std::size_t i = 0; i + sizeof piece < n; i += sizeof piece) at(i);
    at(n - sizeof piece);
  };
  if (n >= 16) {
    pieces(ByteChunk{}, [](ByteChunk c) { return UpperChunk(c); });
  } else if (n >= 8) {
    pieces(std::uint64_t{}, [](std::uint64_t w) { return UpperWord(w); });
  } else if (n >= 4) {
    pieces(std::uint32_t{}, [](std::uint32_t w) { return UpperWord(w); });
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      char c = from[i];
      out[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
    }
  }
}
// The same for a width known when compiling (at most 32): no call made.
template <int Width>
inline void FitInto(char* out, std::string_view s) {
  static_assert(Width >= 1 && Width <= 32);
  constexpr char Spaces[33] = "                                ";
  s = TrimView(s);
  std::size_t keep = s.size() < std::size_t(Width) ? s.size() : std::size_t(Width);
  std::memcpy(out, Spaces, Width);
  CopyShort(out, s.data(), keep);
}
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
