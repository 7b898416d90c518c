// The day-number calendar: days since 1 January 1900, Gregorian.
#pragma once

#include <cstdint>

// A stored day number: day 0 is 1 January 1900, day 65535 is 6 June 2079.
using DayNumber = std::uint16_t;

struct CalendarDate {
  std::uint8_t Month = 0;
  std::uint8_t Day = 0;
  std::uint16_t Year = 0;
};

// Today's day number, set once by CalendarStartup. It is wider than a
// DayNumber so that a date after 6 June 2079 keeps counting.
extern std::int32_t TodayDay;

void GetToday(CalendarDate& date);
// Counts on past 65535 for dates after 6 June 2079; a day past the month's
// end counts into the next month.
std::int32_t DateToDay(CalendarDate date);
void DayToDate(DayNumber n, CalendarDate& date);
void CalendarStartup();
// Today not yet read (day 0): the state of a program's start.
void ResetCalendar();
