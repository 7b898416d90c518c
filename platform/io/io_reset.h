// What the program writes through put back to a program's start, and the
// layers below.
#pragma once

// The console, the record files' open mode, the text files' settling and
// their large buffers (those a failed run left taken included), then
// ResetDos.
void ResetIo();
