// The DOS services put back to a program's start, and the layers below.
#pragma once

// An unfinished replacement abandoned (its temporary file removed), the held
// locks released, the standard-output device as at start, then ResetHost.
void ResetDos();
