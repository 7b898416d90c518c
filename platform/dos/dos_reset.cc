// ResetDos: each DOS service's own reset, then the layer below.
#include "platform/dos/dos_reset.h"

#include "platform/dos/exclusive_file.h"
#include "platform/dos/standard_output.h"
#include "platform/host/host_reset.h"

void ResetDos() {
  ReleaseHeldLocks();
  ResetStandardDevice();
  ResetHost();
}
