// ResetPlatform: the program layer's own reset, then the layers below.
#include "platform/program/platform_reset.h"

#include "platform/io/io_reset.h"
#include "platform/program/program.h"

void ResetPlatform() {
  ResetProgram();
  ResetIo();
}
