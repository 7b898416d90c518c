/*
 * Tests the conversion between dates and day numbers, where 1 January 1900 is day 0. Worked values
 * are checked both ways, then a walk from 0 to 65535 compares each date with a calendar kept by
 * the test itself. Further tests go past the ends of months and past 65535, and the last one
 * compares TodayDay with the host's clock.
 */
#include "util/calendar.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

CalendarDate Date(int day, int month, int year) {
  CalendarDate d;
  d.Day = static_cast<std::uint8_t>(day);
  d.Month = static_cast<std::uint8_t>(month);
  d.Year = static_cast<std::uint16_t>(year);
  return d;
}

struct Worked {
  int day, month, year;
  std::int32_t number;
};

// 29 February 1904, for example: the four years before it have 365 days each, 1900 not being a
// leap year, so 1460 + 31 + 28 = 1519.
const Worked kWorked[] = {
    {1, 1, 1900, 0},      {31, 1, 1900, 30},     {1, 2, 1900, 31},
    {28, 2, 1900, 58},    {1, 3, 1900, 59},      {2, 3, 1900, 60},
    {31, 12, 1900, 364},  {1, 1, 1901, 365},     {29, 2, 1904, 1519},
    {1, 1, 1980, 29219},  {31, 12, 1999, 36523}, {1, 1, 2000, 36524},
    {29, 2, 2000, 36583}, {1, 3, 2000, 36584},   {6, 6, 2079, 65535},
};

TEST(Calendar, WorkedValuesBothWays) {
  for (const Worked& w : kWorked) {
    SCOPED_TRACE(w.number);
    EXPECT_EQ(DateToDay(Date(w.day, w.month, w.year)), w.number);
    CalendarDate d;
    DayToDate(static_cast<DayNumber>(w.number), d);
    EXPECT_EQ(d.Day, w.day);
    EXPECT_EQ(d.Month, w.month);
    EXPECT_EQ(d.Year, w.year);
  }
}

bool Leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysIn(int month, int year) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && Leap(year) ? 29 : kDays[month - 1];
}

// Walks every day number, checking that each is the real day after the one
// before it and that converting back gives the number again.
TEST(Calendar, EveryDayNumberIsTheNextRealDateAndRoundTrips) {
  int day = 1, month = 1, year = 1900;
  // The counter is wider than 16 bits because a 16-bit one would wrap at 65535 and the loop would
  // never end.
  for (std::int32_t n = 0; n <= 65535; ++n) {
    CalendarDate d;
    DayToDate(static_cast<DayNumber>(n), d);
    ASSERT_EQ(d.Day, day) << n;
    ASSERT_EQ(d.Month, month) << n;
    ASSERT_EQ(d.Year, year) << n;
    ASSERT_EQ(DateToDay(d), n);
    if (++day > DaysIn(month, year)) {
      day = 1;
      if (++month > 12) {
        month = 1;
        ++year;
      }
    }
  }
}

TEST(Calendar, DaysPastTheMonthEndCountOn) {
  EXPECT_EQ(DateToDay(Date(29, 2, 1900)), 59);
  EXPECT_EQ(DateToDay(Date(31, 4, 2000)), DateToDay(Date(1, 5, 2000)));
  // February 2001 has 28 days, so its day 29 is 1 March and its day 30 is 2 March.
  EXPECT_EQ(DateToDay(Date(30, 2, 2001)), DateToDay(Date(2, 3, 2001)));
}

TEST(Calendar, DatesAfterJune2079KeepCounting) {
  EXPECT_EQ(DateToDay(Date(7, 6, 2079)), 65536);
  // From 6 June, 24 days are left in June, 184 follow to the end of December, and one more reaches
  // 1 January: 209.
  EXPECT_EQ(DateToDay(Date(1, 1, 2080)), 65535 + 209);
  EXPECT_GT(DateToDay(Date(1, 3, 2080)), 65535);
  EXPECT_EQ(DateToDay(Date(31, 12, 2099)) - DateToDay(Date(1, 1, 2099)), 364);
  EXPECT_EQ(DateToDay(Date(1, 3, 2096)) - DateToDay(Date(28, 2, 2096)), 2);
}

// The host's local day counted from 1 January 1900 (day 25567 is 1 January 1970).
std::int32_t HostToday() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_gmtoff is in seconds east of UTC; adding it before the division makes the day change at
  // local midnight. 25567 is 70 * 365 plus the 17 leap days from 1904 to 1968.
  return static_cast<std::int32_t>((now + local.tm_gmtoff) / 86400 + 25567);
}

TEST(Calendar, StartupTakesTodayFromTheHostClock) {
  // Reading the clock before and after lets the test pass even when midnight falls between the
  // two.
  std::int32_t before = HostToday();
  CalendarStartup();
  std::int32_t after = HostToday();
  EXPECT_GE(TodayDay, before);
  EXPECT_LE(TodayDay, after);
  CalendarDate d;
  GetToday(d);
  EXPECT_GE(d.Month, 1);
  EXPECT_LE(d.Month, 12);
  EXPECT_GE(d.Year, 1980);
}

}  // namespace
