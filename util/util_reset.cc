// ResetUtil: the calendar's own reset, then the platform's.
#include "util/util_reset.h"

#include "platform/program/platform_reset.h"
#include "util/calendar.h"

void ResetUtil() {
  ResetCalendar();
  ResetPlatform();
}
