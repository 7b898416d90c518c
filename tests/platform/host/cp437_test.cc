/*
 * Checks the conversion of code page 437 bytes to UTF-8 and to plain ASCII. Chosen bytes pin down
 * exact results, and loops over the 256 byte values check the form of the rest.
 */
#include "platform/host/cp437.h"

#include <gtest/gtest.h>

#include <string>

TEST(Cp437, GlyphsAsUtf8) {
  struct Case {
    std::uint8_t byte;
    const char* utf8;
  } cases[] = {
      {0x00, " "},          {0x01, "\u263A"}, {0x0D, "\u266A"}, {0x1F, "\u25BC"},
      {0x20, " "},          {'A', "A"},       {0x7F, "\u2302"}, {0x80, "\u00C7"},
      {0xB3, "\u2502"},     {0xC9, "\u2554"}, {0xCD, "\u2550"}, {0xDB, "\u2588"},
      {0xE1, "\u00DF"},     {0xFE, "\u25A0"}, {0xFF, "\u00A0"},
  };
  for (const Case& c : cases) EXPECT_EQ(std::string(Cp437ToUtf8(c.byte)), c.utf8) << int(c.byte);
}

TEST(Cp437, EveryGlyphIsOneCharacter) {
  for (int b = 0; b < 256; ++b) {
    std::string s = Cp437ToUtf8(std::uint8_t(b));
    // Must stop the test here, since the next check reads the first byte.
    ASSERT_FALSE(s.empty()) << b;
    // One UTF-8 sequence: a lead byte and only continuation bytes after it.
    EXPECT_NE(s[0] & 0xC0, 0x80) << b;
    // Continuation bytes have 10 as their top bits: E2 95 94 gives C0, 80, 80 under the mask.
    for (std::size_t i = 1; i < s.size(); ++i) EXPECT_EQ(s[i] & 0xC0, 0x80) << b;
  }
}

TEST(Cp437, AsciiStandIns) {
  EXPECT_EQ(Cp437ToAscii('A'), 'A');
  EXPECT_EQ(Cp437ToAscii(0x00), ' ');
  EXPECT_EQ(Cp437ToAscii(0xC9), '+');  // double top-left corner
  EXPECT_EQ(Cp437ToAscii(0xCD), '-');
  EXPECT_EQ(Cp437ToAscii(0xBA), '|');
  EXPECT_EQ(Cp437ToAscii(0x82), 'e');
  for (int b = 0; b < 256; ++b) {
    unsigned char c = static_cast<unsigned char>(Cp437ToAscii(std::uint8_t(b)));
    EXPECT_TRUE(c >= 0x20 && c < 0x7F) << b;
  }
}
