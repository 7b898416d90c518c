// The date text of a list line: MM/DD/YY and four spaces, century dropped.
#include <gtest/gtest.h>

#include "report/report.h"

TEST(FormatDayText, Examples) {
  struct Case {
    std::uint16_t Day;
    const char* Text;
  } cases[] = {
      {0, "01/01/00    "},     {36523, "12/31/99    "}, {36524, "01/01/00    "},
      {45000, "03/17/23    "}, {65535, "06/06/79    "}, {36583, "02/29/00    "},
      {45359, "03/10/24    "}, {40173, "12/28/09    "},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDayText(c.Day).Str(), c.Text) << c.Day;
}
