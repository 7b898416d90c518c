// Fixed-length digit strings of a 16-bit number, in bases 16, 8 and 2.
#include "util/strings.h"

namespace {

// Fills from the last character to the first, so higher digits beyond n are
// dropped and missing ones come out as 0.
Text Digits(std::uint16_t value, std::uint8_t n, int bits) {
  static const char kDigits[] = "0123456789ABCDEF";
  unsigned mask = (1u << bits) - 1;
  unsigned v = value;
  Text r;
  r.Length = n;
  for (int i = n - 1; i >= 0; --i) {
    r.Chars[i] = kDigits[v & mask];
    v >>= bits;
  }
  return r;
}

}  // namespace

Text HexDigits(std::uint16_t value, std::uint8_t n) { return Digits(value, n, 4); }
Text OctDigits(std::uint16_t value, std::uint8_t n) { return Digits(value, n, 3); }
Text BinDigits(std::uint16_t value, std::uint8_t n) { return Digits(value, n, 1); }
