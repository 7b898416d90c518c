// The host terminal's side put back to a program's start, and the layers below.
#pragma once

// The terminal view, then ResetPc.
void ResetHost();
