// The emulated PC put back to a program's start, and the layers below it.
#pragma once

// The adapter, then ResetBase.
void ResetPc();
