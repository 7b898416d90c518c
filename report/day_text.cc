// The date text of a list line.
#include "report/report.h"
#include "util/calendar.h"

static void AppendTwoDigits(ShortString<255>& s, int value) {
  char digits[2] = {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
  s.Append(std::string_view(digits, 2));
}

// Kept: the century is dropped, so 1900 and 2000 both give "00".
ShortString<255> FormatDayText(std::uint16_t day) {
  CalendarDate date;
  DayToDate(day, date);
  ShortString<255> text;
  AppendTwoDigits(text, date.Month);
  text.Append("/");
  AppendTwoDigits(text, date.Day);
  text.Append("/");
  AppendTwoDigits(text, date.Year % 100);
  text.Append("    ");
  return text;
}
