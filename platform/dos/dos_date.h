// Today's local date, as the DOS get-date service gives it.
#pragma once

#include <cstdint>

struct DosDate {
  std::uint16_t Year = 0;
  std::uint8_t Month = 0;      // 1-12
  std::uint8_t Day = 0;        // 1-31
  std::uint8_t DayOfWeek = 0;  // 0 Sunday - 6 Saturday
};

DosDate DosGetDate();
