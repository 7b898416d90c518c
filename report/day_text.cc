// The date text of a list line.
#include <cstring>

#include "report/report.h"
#include "util/calendar.h"

static void TwoDigits(char* out, int value) {
  out[0] = static_cast<char>('0' + value / 10 % 10);
  out[1] = static_cast<char>('0' + value % 10);
}

// The texts of the last days written, by day: new callers share few days.
struct DayTexts {
  static constexpr int Slots = 64;
  std::int32_t Day[Slots];
  char Text[Slots][DayTextLength];
  DayTexts() {
    for (std::int32_t& d : Day) d = -1;
  }
};
static DayTexts Recent;

// Kept: the century is dropped, so 1900 and 2000 both give "00".
void WriteDayText(char* out, std::uint16_t day) {
  int slot = day % DayTexts::Slots;
  char* text = Recent.Text[slot];
  if (Recent.Day[slot] != day) {
    CalendarDate date;
    DayToDate(day, date);
    TwoDigits(text, date.Month);
    text[2] = '/';
    TwoDigits(text + 3, date.Day);
    text[5] = '/';
    TwoDigits(text + 6, date.Year % 100);
    std::memcpy(text + 8, "    ", 4);
    Recent.Day[slot] = day;
  }
  std::memcpy(out, text, DayTextLength);
}

ShortString<255> FormatDayText(std::uint16_t day) {
  char text[DayTextLength];
  WriteDayText(text, day);
  return ShortString<255>(std::string_view(text, DayTextLength));
}
