// The string operations: case, trimming, parts, padding, fitting and
// centring, over views, and the ShortString forms made of them.
#include "util/strings.h"

#include <cstring>

namespace {

// A ShortString of exactly `length` bytes, filled by `fill` at its characters.
template <typename Fill>
Text Made(int length, Fill fill) {
  Text r;
  fill(r.Chars);
  r.Length = static_cast<std::uint8_t>(length);
  return r;
}

}  // namespace

// Eight bytes at a time: in each byte with its high bit clear (a CP437
// letter above 0x7F keeps its case), 0x61 to 0x7A loses bit 5. No byte's
// sum carries into the next.
static std::uint64_t UpperWord(std::uint64_t x) {
  constexpr std::uint64_t Ones = 0x0101010101010101u;
  std::uint64_t low7 = x & (0x7F * Ones);
  std::uint64_t fromA = low7 + (0x80 - 'a') * Ones;      // high bit: at least 'a'
  std::uint64_t pastZ = low7 + (0x80 - 'z' - 1) * Ones;  // high bit: beyond 'z'
  std::uint64_t letters = fromA & ~pastZ & ~x & (0x80 * Ones);
  return x ^ (letters >> 2);
}

// A word of bytes at `at`, upper-cased; the words of a text may overlap, as
// a byte upper-cased twice stays as it is.
static void UpperWordAt(char* out, const char* from, std::size_t at) {
  std::uint64_t x;
  std::memcpy(&x, from + at, 8);
  x = UpperWord(x);
  std::memcpy(out + at, &x, 8);
}

void UpperInto(char* out, std::string_view s) {
  std::size_t n = s.size();
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 < n; i += 8) UpperWordAt(out, s.data(), i);
    UpperWordAt(out, s.data(), n - 8);
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    char c = s[i];
    out[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
  }
}

void FitInto(char* out, std::string_view s, int width) {
  s = TrimView(s);
  std::size_t keep = s.size() < std::size_t(width) ? s.size() : std::size_t(width);
  if (keep) std::memcpy(out, s.data(), keep);
  std::memset(out + keep, ' ', std::size_t(width) - keep);
}

void CenterInto(char* out, std::string_view s, int width) {
  s = TrimView(s);
  if (s.size() >= std::size_t(width)) {
    if (width) std::memcpy(out, s.data(), std::size_t(width));
    return;
  }
  std::size_t front = (std::size_t(width) - s.size()) / 2;
  std::memset(out, ' ', std::size_t(width));
  if (!s.empty()) std::memcpy(out + front, s.data(), s.size());
}

Text UpperText(const Text& s) {
  return Made(s.Length, [&](char* out) { UpperInto(out, s.View()); });
}

Text LowerText(const Text& s) {
  return Made(s.Length, [&](char* out) {
    for (int i = 0; i < s.Length; ++i) out[i] = LowerChar(s.Chars[i]);
  });
}

char LowerChar(char ch) {
  return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch | 0x20) : ch;
}

Text TrimLeft(const Text& s) { return Text(TrimLeftView(s.View())); }

Text TrimRight(const Text& s) { return Text(TrimRightView(s.View())); }

Text LeftPart(const Text& s, std::uint8_t n) {
  return Text(s.View().substr(0, n < s.Length ? n : s.Length));
}

Text RightPart(const Text& s, std::uint8_t n) {
  int keep = n < s.Length ? n : s.Length;
  return Text(s.View().substr(s.Length - keep));
}

Text PadRight(const Text& s, std::uint8_t width) {
  Text r = s;
  while (r.Length < width) r.Chars[r.Length++] = ' ';
  return r;
}

Text PadLeft(const Text& s, std::uint8_t width) {
  if (s.Length >= width) return s;
  return RepeatChar(' ', static_cast<std::uint8_t>(width - s.Length)) + s;
}

Text RepeatChar(char ch, std::uint8_t n) {
  return Made(n, [&](char* out) { std::memset(out, ch, n); });
}

Text FitText(const Text& s, std::uint8_t width) {
  return Made(width, [&](char* out) { FitInto(out, s.View(), width); });
}

// A text longer than the width is cut, not centred; the odd blank of the
// free room goes to the right.
Text CenterText(const Text& s, std::uint8_t width) {
  return Made(width, [&](char* out) { CenterInto(out, s.View(), width); });
}

Text StripHighBits(const Text& s) {
  return Made(s.Length, [&](char* out) {
    for (int i = 0; i < s.Length; ++i) out[i] = static_cast<char>(s.Chars[i] & 0x7F);
  });
}
