// ResetIo: each module's own reset, then the layer below.
#include "platform/io/io_reset.h"

#include "platform/dos/dos_reset.h"
#include "platform/io/console.h"
#include "platform/io/record_file.h"
#include "platform/io/text_buffer.h"
#include "platform/io/text_settling.h"

void ResetIo() {
  ResetConsole();
  ResetRecordFiles();
  ResetTextSettling();
  ResetTextBuffers();
  ResetDos();
}
