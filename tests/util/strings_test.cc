/*
 * Tests the text helpers for fitting, centring, trimming, changing case, cutting, padding and
 * writing digits. Tables hold the edge cases, and loops cover ranges of lengths and byte values. T
 * turns a std::string into a Text and S turns a result back, so that comparisons are between
 * strings that carry their length and may hold a NUL.
 */
#include "util/strings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string S(const Text& t) { return t.Str(); }
std::string Spaces(int n) { return std::string(n, ' '); }
// The string_view carries the length; a plain char pointer would end the text at its first NUL.
Text T(const std::string& s) { return Text(std::string_view(s)); }

// Both results drop the blanks at the ends of in and are width characters long. fit puts the
// padding on the right, while centre shares it out, with an odd blank going right: "abc" in 10
// leaves 7, so 3 before and 4 after. A text that fills the width or exceeds it gives the same in
// both.
struct FitCase {
  const char* name;
  std::string in;
  int width;
  std::string fit;
  std::string centre;
};

TEST(FitAndCentre, Table) {
  const std::string sixty(60, 'x');
  const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
  const FitCase cases[] = {
      {"empty", "", 73, Spaces(73), Spaces(73)},
      {"all blank", " \t  \t", 73, Spaces(73), Spaces(73)},
      {"width 0", "abc", 0, "", ""},
      {"odd room goes right", "abc", 10, "abc" + Spaces(7), "   abc    "},
      {"blanks around ignored", "  abc  ", 10, "abc" + Spaces(7), "   abc    "},
      {"even room", "abcd", 10, "abcd" + Spaces(6), "   abcd   "},
      {"longer is cut, not centred", sixty, 54, sixty.substr(0, 54), sixty.substr(0, 54)},
      {"exactly width", "abcdef", 6, "abcdef", "abcdef"},
      {"exactly width after trim", "  abcdef \t", 6, "abcdef", "abcdef"},
      {"30 chars in 21", thirty, 21, thirty.substr(0, 21), thirty.substr(0, 21)},
      {"tabs blank at ends only", "\ta\t b\t", 8, "a\t b" + Spaces(4), "  a\t b  "},
      {"CR is not a blank", "ab\r", 7, "ab\r" + Spaces(4), "  ab\r  "},
      {"NUL is not a blank", std::string("\0ab", 3), 5, std::string("\0ab  ", 5),
       std::string(" \0ab ", 5)},
      {"cut after trim", "   hello world", 5, "hello", "hello"},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(S(FitText(T(c.in), c.width)), c.fit);
    EXPECT_EQ(S(CenterText(T(c.in), c.width)), c.centre);
  }
}

// The column fit of a width known when compiling is FitText's, for every
// length of text around the width and blanks at either end.
TEST(FitAndCentre, AWidthKnownWhenCompiling) {
  // Lengths 0 to 40 lie on both sides of the width 21, so padding, an exact fit and cutting all
  // occur, each with and without blanks to trim.
  for (std::size_t length = 0; length <= 40; ++length) {
    for (const std::string& around : {std::string(), std::string(" \t"), std::string("\t  ")}) {
      std::string text = around;
      // Neighbouring letters differ, so a copy that starts one place off shows in the comparison.
      for (std::size_t i = 0; i < length; ++i) text += char('a' + i % 26);
      text += around;
      char out[21];
      FitInto<21>(out, text);
      // The array has no terminating NUL, so its length is given.
      ASSERT_EQ(std::string(out, 21), S(FitText(T(text), 21))) << length;
    }
  }
}

TEST(FitAndCentre, WidestTexts) {
  const std::string full(255, 'y');
  EXPECT_EQ(S(CenterText(T(full), 255)), full);
  EXPECT_EQ(S(FitText("a", 255)), "a" + Spaces(254));
  // One character in 255 leaves 254, an even number, hence 127 on each side.
  EXPECT_EQ(S(CenterText("a", 255)), Spaces(127) + "a" + Spaces(127));
}

// left and right are what TrimLeft and TrimRight give for the same input; each leaves the other
// end and the blanks inside alone. A line end, a CR or a NUL stops the trimming.
struct TrimCase {
  std::string in;
  std::string left;
  std::string right;
};

TEST(Trim, BlanksAreSpaceAndTabOnly) {
  const TrimCase cases[] = {
      {"", "", ""},
      {"  \t ", "", ""},
      {" \ta b\t ", "a b\t ", " \ta b"},
      {"ab\r", "ab\r", "ab\r"},
      {std::string("ab\0", 3), std::string("ab\0", 3), std::string("ab\0", 3)},
      {"\nab\n", "\nab\n", "\nab\n"},
      {"\xFF x \xFF", "\xFF x \xFF", "\xFF x \xFF"},
  };
  for (const TrimCase& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(S(TrimLeft(T(c.in))), c.left);
    EXPECT_EQ(S(TrimRight(T(c.in))), c.right);
  }
}

TEST(Case, OnlyAsciiLettersChange) {
  // '@' and '[' stand just outside 'A' to 'Z', and '`' and '{' just outside 'a' to 'z', so a range
  // test that is off by one shows here.
  const std::string in = "abz AZ@[`{ \x81\x9A\xE1 09";
  EXPECT_EQ(S(UpperText(T(in))), "ABZ AZ@[`{ \x81\x9A\xE1 09");
  EXPECT_EQ(S(LowerText(T(in))), "abz az@[`{ \x81\x9A\xE1 09");
  EXPECT_EQ(LowerChar('A'), 'a');
  EXPECT_EQ(LowerChar('Z'), 'z');
  EXPECT_EQ(LowerChar('@'), '@');
  EXPECT_EQ(LowerChar('['), '[');
  // Where char is signed this byte is negative, and it must still come back unchanged.
  EXPECT_EQ(LowerChar('\x8E'), '\x8E');
  EXPECT_EQ(UpperText("").Length, 0);
}

// Upper-casing goes eight bytes at a time: every byte value, at every place
// of a word and in the tail after the last whole word.
TEST(Case, EveryByteAtEveryPlace) {
  // Lengths up to 19 give no, one or two whole words of eight: 19 is 2 * 8 + 3, and 7 is a tail
  // alone.
  for (int length = 1; length <= 19; ++length) {
    for (int b = 0; b < 256; ++b) {
      char byte = static_cast<char>(b);
      char upper = (b >= 'a' && b <= 'z') ? static_cast<char>(b - 32) : byte;
      for (int at = 0; at < length; ++at) {
        // The other bytes are lower-case letters that must change as well, so a carry from the
        // tested byte into its neighbour would be seen.
        std::string in(std::size_t(length), 'q');
        in[std::size_t(at)] = byte;
        std::string expected(std::size_t(length), 'Q');
        expected[std::size_t(at)] = upper;
        ASSERT_EQ(S(UpperText(T(in))), expected) << b << " at " << at << " of " << length;
      }
    }
  }
}

TEST(Parts, CutAndPad) {
  EXPECT_EQ(S(LeftPart("abcdef", 3)), "abc");
  EXPECT_EQ(S(LeftPart("abc", 10)), "abc");
  EXPECT_EQ(S(LeftPart("abc", 0)), "");
  EXPECT_EQ(S(RightPart("abcdef", 2)), "ef");
  EXPECT_EQ(S(RightPart("abc", 10)), "abc");
  EXPECT_EQ(S(RightPart("abc", 0)), "");
  EXPECT_EQ(S(PadRight("ab", 5)), "ab   ");
  // Padding never cuts: a text longer than the width comes back whole.
  EXPECT_EQ(S(PadRight("abcdef", 3)), "abcdef");
  EXPECT_EQ(S(PadLeft("ab", 5)), "   ab");
  EXPECT_EQ(S(PadLeft("abcdef", 3)), "abcdef");
  EXPECT_EQ(S(PadLeft("", 0)), "");
  EXPECT_EQ(S(RepeatChar('\xCD', 4)), "\xCD\xCD\xCD\xCD");
  EXPECT_EQ(S(RepeatChar('x', 0)), "");
  EXPECT_EQ(RepeatChar('x', 255).Length, 255);
}

TEST(Parts, StripHighBits) {
  // Bit 7 goes: 0xC1 becomes 0x41, 'A', and 0x80 becomes NUL, which is why the expected string
  // states its length. "a" is a separate literal because it is a hex digit and would otherwise
  // join the \xFF escape.
  EXPECT_EQ(S(StripHighBits("\xC1\x80\xFF" "a")), std::string("A\x00\x7F" "a", 4));
}

// The three strings are the lowest n digits of value in each base, filled with zeros on the left.
// 0x12F is 457 in octal and 100101111 in binary, so with n = 2 they are "2F", "57" and "11".
struct DigitCase {
  std::uint16_t value;
  int n;
  std::string hex, oct, bin;
};

TEST(Digits, CutAndZeroFilled) {
  const DigitCase cases[] = {
      {0x2F, 2, "2F", "57", "11"},
      {0x12F, 2, "2F", "57", "11"},
      {0x2F, 4, "002F", "0057", "1111"},
      {0x2F, 0, "", "", ""},
      {0xFFFF, 6, "00FFFF", "177777", "111111"},
      {0xABCD, 4, "ABCD", "5715", "1101"},
      {0, 3, "000", "000", "000"},
      {0x8000, 16, "0000000000008000", "0000000000100000", "1000000000000000"},
  };
  for (const DigitCase& c : cases) {
    SCOPED_TRACE(c.value);
    SCOPED_TRACE(c.n);
    EXPECT_EQ(S(HexDigits(c.value, c.n)), c.hex);
    EXPECT_EQ(S(OctDigits(c.value, c.n)), c.oct);
    EXPECT_EQ(S(BinDigits(c.value, c.n)), c.bin);
  }
  // Digits beyond the value's 16 bits are zeros: 5 in 20 places is 17 zeros and "101".
  EXPECT_EQ(S(BinDigits(5, 20)), "00000000000000000101");
  EXPECT_EQ(HexDigits(1, 255).Length, 255);
  // At the full length of 255 the last digit stands at index 254.
  EXPECT_EQ(HexDigits(1, 255).Chars[254], '1');
  EXPECT_EQ(HexDigits(1, 255).Chars[0], '0');
}

}  // namespace
