// The run-time core's report line and error places.
#include "platform/base/runtime.h"

#include <gtest/gtest.h>

#include <source_location>

namespace {

// Pins the report line byte for byte, with the code padded to three decimal digits, each half of
// the place to four upper-case hex digits, and CR LF at the end, then checks that places tell
// source locations apart.
TEST(RunErrorReportLineTest, ExactBytes) {
  struct Case { int code; ErrorPlace place; const char* line; };
  const Case cases[] = {
      {2, {0x1A2B, 0x3C4D}, "Runtime error 002 at 1A2B:3C4D.\r\n"},
      {106, {0x0000, 0x00FF}, "Runtime error 106 at 0000:00FF.\r\n"},
      {203, {0xABCD, 0xEF01}, "Runtime error 203 at ABCD:EF01.\r\n"},
      {5, {0xFFFF, 0x0001}, "Runtime error 005 at FFFF:0001.\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunErrorReportLine(c.code, c.place), c.line) << c.code;
}

TEST(PlaceOfTest, SameSiteSamePlaceOtherSiteOtherPlace) {
  // The default argument is evaluated where here is called, so each call yields its own line and
  // column.
  auto here = [](const std::source_location& w = std::source_location::current()) { return w; };
  std::source_location a = here();
  std::source_location b = here();  // another line
  // Both calls must stay on one line, or the column would no longer be what separates them.
  std::source_location c = here(); std::source_location d = here();  // same line, other columns
  ErrorPlace pa = PlaceOf(a);
  EXPECT_EQ(PlaceOf(a).Segment, pa.Segment);
  EXPECT_EQ(PlaceOf(a).Offset, pa.Offset);
  ErrorPlace pb = PlaceOf(b), pc = PlaceOf(c), pd = PlaceOf(d);
  EXPECT_NE((pa.Segment << 16) | pa.Offset, (pb.Segment << 16) | pb.Offset);
  EXPECT_NE((pc.Segment << 16) | pc.Offset, (pd.Segment << 16) | pd.Offset);
}

}  // namespace
