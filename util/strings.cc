// The string operations: case, trimming, parts, padding, fitting and
// centring of ShortStrings.
#include "util/strings.h"

namespace {

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

}  // namespace

Text UpperText(const Text& s) {
  Text r = s;
  for (int i = 0; i < r.Length; ++i)
    if (r.Chars[i] >= 'a' && r.Chars[i] <= 'z') r.Chars[i] = static_cast<char>(r.Chars[i] & ~0x20);
  return r;
}

Text LowerText(const Text& s) {
  Text r = s;
  for (int i = 0; i < r.Length; ++i) r.Chars[i] = LowerChar(r.Chars[i]);
  return r;
}

char LowerChar(char ch) {
  return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch | 0x20) : ch;
}

Text TrimLeft(const Text& s) {
  int i = 0;
  while (i < s.Length && IsBlank(s.Chars[i])) ++i;
  return Text(s.View().substr(i));
}

Text TrimRight(const Text& s) {
  int n = s.Length;
  while (n > 0 && IsBlank(s.Chars[n - 1])) --n;
  return Text(s.View().substr(0, n));
}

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
  Text r;
  for (int i = 0; i < n; ++i) r.Chars[i] = ch;
  r.Length = n;
  return r;
}

Text FitText(const Text& s, std::uint8_t width) {
  return PadRight(LeftPart(TrimLeft(TrimRight(s)), width), width);
}

// A text longer than the width is cut, not centred; the odd blank of the
// free room goes to the right.
Text CenterText(const Text& s, std::uint8_t width) {
  Text t = LeftPart(TrimLeft(TrimRight(s)), width);
  if (t.Length >= width) return t;
  return PadRight(RepeatChar(' ', static_cast<std::uint8_t>((width - t.Length) / 2)) + t, width);
}

Text StripHighBits(const Text& s) {
  Text r = s;
  for (int i = 0; i < r.Length; ++i) r.Chars[i] = static_cast<char>(r.Chars[i] & 0x7F);
  return r;
}
