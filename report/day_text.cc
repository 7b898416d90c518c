// The date text of a list line.
#include <cstring>

#include "report/report.h"
#include "util/calendar.h"

// "00" to "99": a month, a day or a year's last two digits, one copy each.
static constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

DayTexts RecentDayTexts;

// Kept: the century is dropped, so 1900 and 2000 both give "00".
void WriteNewDayText(char* out, std::uint16_t day) {
  int slot = day % DayTexts::Slots;
  char* digits = RecentDayTexts.Digits[slot];
  CalendarDate date;
  DayToDate(day, date);
  std::memcpy(digits, DigitPairs + 2 * date.Month, 2);
  digits[2] = '/';
  std::memcpy(digits + 3, DigitPairs + 2 * date.Day, 2);
  digits[5] = '/';
  std::memcpy(digits + 6, DigitPairs + 2 * (date.Year % 100), 2);
  RecentDayTexts.DayAfter[slot] = day + 1u;
  WriteDayText(out, day);
}

ShortString<255> FormatDayText(std::uint16_t day) {
  char text[DayTextLength];
  WriteDayText(text, day);
  return ShortString<255>(std::string_view(text, DayTextLength));
}
