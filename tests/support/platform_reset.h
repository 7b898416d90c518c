// The platform's start-up state for every test: the test main calls
// ResetPlatform before and after each test, so no test inherits what another
// left in the run state, the signal notes, the heap budget, the adapter, the
// terminal view, the console or the standard files.
#pragma once

// Resets every platform layer that the test program links (its
// GREET_TEST_LAYER: 1 base, 2 pc, 3 host, 4 dos, 5 io, 6 program).
void ResetPlatform();
