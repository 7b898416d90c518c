// Today's date: a real calendar date whose weekday agrees with it.
#include "platform/dos/dos_date.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

TEST(DosDateTest, TheWeekdayBelongsToTheDate) {
  DosDate d = DosGetDate();
  std::chrono::year_month_day ymd{std::chrono::year(d.Year), std::chrono::month(d.Month),
                                  std::chrono::day(d.Day)};
  ASSERT_TRUE(ymd.ok());
  EXPECT_GE(d.Year, 2020);
  EXPECT_EQ(std::chrono::weekday(std::chrono::sys_days(ymd)).c_encoding(), d.DayOfWeek);
}

}  // namespace
