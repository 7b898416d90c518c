// The run-time heap. Blocks come from the C heap, counted against a budget so
// that a test can make the heap run out without asking the system for a huge
// block.
#include "platform/heap.h"

#include <cstdint>
#include <cstdlib>

#include "platform/runtime.h"

namespace {
std::size_t InUse = 0;
std::size_t Budget = SIZE_MAX;
}  // namespace

void* HeapGet(std::size_t size, const std::source_location& where) {
  if (size > Budget || InUse > Budget - size) RunError(203, where);
  // Zero-filled, so that a new block never carries what an old one held.
  void* block = std::calloc(1, size ? size : 1);
  if (!block) RunError(203, where);
  InUse += size;
  return block;
}

void HeapRelease(void* block, std::size_t size) {
  if (!block) return;
  std::free(block);
  InUse = size < InUse ? InUse - size : 0;
}

std::size_t HeapInUse() { return InUse; }

void SetHeapBudget(std::size_t bytes) { Budget = bytes; }
