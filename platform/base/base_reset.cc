// ResetBase: each module of the run-time core puts back its own state.
#include "platform/base/base_reset.h"

#include "platform/base/diagnostic.h"
#include "platform/base/file_trust.h"
#include "platform/base/full_write.h"
#include "platform/base/heap.h"
#include "platform/base/path_walk.h"
#include "platform/base/runtime.h"
#include "platform/base/signal_ends.h"
#include "platform/base/signal_notes.h"

void ResetBase() {
  ResetRuntime();
  ClearPendingSignals();
  ResetGivenUpWrites();
  ResetSignalEnds();
  ResetDiagnostic();
  ResetHeapBudget();
  ReleaseRunDirectory();
  ReleaseRunAccount();
}
