// The run-time heap. Blocks come from the C heap, counted against a budget so
// that a test can make the heap run out without asking the system for a huge
// block.
#include "platform/base/heap.h"

#include <cstdlib>

#include "platform/base/error_codes.h"
#include "platform/base/runtime.h"

HeapState Heap;

void* HeapGet(std::size_t size, const std::source_location& where) {
  if (size > Heap.Budget || Heap.InUse > Heap.Budget - size) RunError(HeapOverflow, where);
  // Zero-filled, so that a new block never carries what an old one held.
  void* block = std::calloc(1, size ? size : 1);
  if (!block) RunError(HeapOverflow, where);
  Heap.InUse += size;
  return block;
}

void HeapRelease(void* block, std::size_t size) {
  if (!block) return;
  std::free(block);
  Heap.InUse = size < Heap.InUse ? Heap.InUse - size : 0;
}

std::size_t HeapInUse() { return Heap.InUse; }

void SetHeapBudget(std::size_t bytes) { Heap.Budget = bytes; }

void ResetHeapBudget() { Heap.Budget = HeapState{}.Budget; }
