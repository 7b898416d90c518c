// ResetPc: the adapter's own reset, then the layer below.
#include "platform/pc/pc_reset.h"

#include "platform/base/base_reset.h"
#include "platform/pc/video_adapter.h"

void ResetPc() {
  ResetAdapterState();
  ResetBase();
}
