// The run-time core put back to a program's start, for whatever runs a
// program more than once in a process (the tests, the fuzz targets).
#pragma once

// The run state, the signal notes and ends, the diagnostic line and the
// heap's budget.
void ResetBase();
