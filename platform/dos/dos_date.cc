// Today's date from the local clock (TZ and a pinned clock are honoured).
#include "platform/dos/dos_date.h"

#include <ctime>

DosDate DosGetDate() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  DosDate d;
  d.Year = static_cast<std::uint16_t>(local.tm_year + 1900);
  d.Month = static_cast<std::uint8_t>(local.tm_mon + 1);
  d.Day = static_cast<std::uint8_t>(local.tm_mday);
  d.DayOfWeek = static_cast<std::uint8_t>(local.tm_wday);
  return d;
}
