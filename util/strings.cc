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

void UpperInto(char* out, std::string_view s) { CopyUpper(out, s.data(), s.size()); }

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
