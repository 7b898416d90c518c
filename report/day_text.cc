// The date text of a list line.
#include <cstring>

#include "report/report.h"
#include "util/calendar.h"

static void TwoDigits(char* out, int value) {
  out[0] = static_cast<char>('0' + value / 10 % 10);
  out[1] = static_cast<char>('0' + value % 10);
}

// Kept: the century is dropped, so 1900 and 2000 both give "00".
void WriteDayText(char* out, std::uint16_t day) {
  CalendarDate date;
  DayToDate(day, date);
  TwoDigits(out, date.Month);
  out[2] = '/';
  TwoDigits(out + 3, date.Day);
  out[5] = '/';
  TwoDigits(out + 6, date.Year % 100);
  std::memcpy(out + 8, "    ", 4);
}

ShortString<255> FormatDayText(std::uint16_t day) {
  char text[DayTextLength];
  WriteDayText(text, day);
  return ShortString<255>(std::string_view(text, DayTextLength));
}
