// The day-number calendar: dates to day numbers and back, and today.
#include "util/calendar.h"

#include "platform/dos/dos_date.h"

std::int32_t TodayDay = 0;

void GetToday(CalendarDate& date) {
  DosDate d = DosGetDate();
  date.Month = d.Month;
  date.Day = d.Day;
  date.Year = d.Year;
}

// Both conversions count in four-year cycles of 1461 days that start on
// 1 March 1900, each year running March to February so the leap day ends a
// cycle. January and February 1900 (days 0 to 58) come before the first
// cycle and are counted apart; 1900 has no 29 February.
std::int32_t DateToDay(CalendarDate date) {
  std::int32_t day = date.Day;
  if (date.Year == 1900 && date.Month < 3) return date.Month == 1 ? day - 1 : day + 30;
  std::int32_t m, y;
  if (date.Month > 2) {
    m = date.Month - 3;
    y = date.Year;
  } else {
    m = date.Month + 9;
    y = date.Year - 1;
  }
  return (1461 * (y - 1900)) / 4 + (153 * m + 2) / 5 + day + 58;
}

void DayToDate(DayNumber n, CalendarDate& date) {
  if (n <= 58) {
    date.Year = 1900;
    if (n <= 30) {
      date.Month = 1;
      date.Day = static_cast<std::uint8_t>(n + 1);
    } else {
      date.Month = 2;
      date.Day = static_cast<std::uint8_t>(n - 30);
    }
    return;
  }
  std::int32_t t = 4 * static_cast<std::int32_t>(n) - 233;
  std::int32_t year = 1900 + t / 1461;
  std::int32_t r = t % 1461;
  std::int32_t e = 5 * (r / 4) + 2;
  std::int32_t m = e / 153;
  date.Day = static_cast<std::uint8_t>((e % 153) / 5 + 1);
  if (m < 10) {
    date.Month = static_cast<std::uint8_t>(m + 3);
  } else {
    date.Month = static_cast<std::uint8_t>(m - 9);
    ++year;
  }
  date.Year = static_cast<std::uint16_t>(year);
}

// Today is taken once: a run that passes midnight keeps its first day.
void CalendarStartup() {
  CalendarDate today;
  GetToday(today);
  TodayDay = DateToDay(today);
}

void ResetCalendar() { TodayDay = 0; }
