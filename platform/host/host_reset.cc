// ResetHost: the terminal view's own reset, then the layer below.
#include "platform/host/host_reset.h"

#include "platform/host/terminal_view.h"
#include "platform/pc/pc_reset.h"

void ResetHost() {
  ResetTerminalView();
  ResetPc();
}
