// The SGR colour formula, with and without iCE colours.
#include "platform/host/sgr_colours.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

std::string Sgr(std::uint8_t attribute, bool ice) {
  std::string out = "before";
  AppendSgrColours(out, attribute, ice);
  return out.substr(6);
}

}  // namespace

TEST(SgrColours, BlinkOrBrightBackground) {
  struct Case {
    std::uint8_t attribute;
    const char* plain;
    const char* ice;
  } cases[] = {
      {0x07, "\x1b[0;37;40m", "\x1b[0;37;40m"},
      {0x01, "\x1b[0;34;40m", "\x1b[0;34;40m"},       // blue, not red
      {0x1E, "\x1b[0;93;44m", "\x1b[0;93;44m"},
      {0x80, "\x1b[0;30;40;5m", "\x1b[0;30;100m"},    // dark grey background
      {0x8A, "\x1b[0;92;40;5m", "\x1b[0;92;100m"},
      {0x9F, "\x1b[0;97;44;5m", "\x1b[0;97;104m"},    // light blue background
      {0xC0, "\x1b[0;30;41;5m", "\x1b[0;30;101m"},    // light red background
      {0xFE, "\x1b[0;93;47;5m", "\x1b[0;93;107m"},    // white background
      {0x70, "\x1b[0;30;47m", "\x1b[0;30;47m"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sgr(c.attribute, false), c.plain) << std::hex << int(c.attribute);
    EXPECT_EQ(Sgr(c.attribute, true), c.ice) << std::hex << int(c.attribute);
  }
}
