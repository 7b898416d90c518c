// ResetPlatform, built into each test program for the layers it links.
#include "tests/support/platform_reset.h"

#include <cstdint>

#include "platform/base/diagnostic.h"
#include "platform/base/full_write.h"
#include "platform/base/heap.h"
#include "platform/base/runtime.h"
#include "platform/base/signal_ends.h"
#include "platform/base/signal_notes.h"
#if GREET_TEST_LAYER >= 2
#include "platform/pc/video_adapter.h"
#endif
#if GREET_TEST_LAYER >= 3
#include "platform/host/terminal_view.h"
#endif
#if GREET_TEST_LAYER >= 4
#include "platform/dos/exclusive_file.h"
#include "platform/dos/replace_file.h"
#include "platform/dos/standard_output.h"
#endif
#if GREET_TEST_LAYER >= 5
#include "platform/io/console.h"
#include "platform/io/record_file.h"
#include "platform/io/text_file.h"
#endif
#if GREET_TEST_LAYER >= 6
#include "platform/program/program.h"
#endif

// Works from the base layer upwards. The conditions are cumulative: a program of layer 4 resets
// base, pc, host and dos state, but not io or program state.
void ResetPlatform() {
  // Assigning a freshly made object, here and below, restores the initial values without naming
  // the members, so a field added to such a struct is covered too.
  Runtime = RunState{};
  ClearPendingSignals();
  GivenUp = GivenUpWrites{};
  Ends = SignalEnds{};
  Diagnostic = DiagnosticState{};
  // Blocks still held count on; only the budget goes back.
  Heap.Budget = HeapState{}.Budget;
#if GREET_TEST_LAYER >= 2
  // Each block's condition must match the one on the includes above, which bring in the names it
  // uses.
  ResetAdapter();
  SetAdapterChangeHook(nullptr);
  Adapter.OpenBatches = 0;
#endif
#if GREET_TEST_LAYER >= 3
  Terminal = TerminalView{};
#endif
#if GREET_TEST_LAYER >= 4
  DosAbandonReplacing();
  ReleaseHeldLocks();
  StandardDevice = StandardDevices{};
#endif
#if GREET_TEST_LAYER >= 5
  Console = ConsoleState{};
  RecordOpenMode = 0x42;
  ReleaseTextBuffers();
#endif
#if GREET_TEST_LAYER >= 6
  StandardInput = TextFile{};
  StandardOutput = TextFile{};
  UninstallSignalHandlers();
  ProgramSetUp = ProgramState{};
#endif
}
