// The run-time heap: blocks for callers that must not fail quietly. A block
// that cannot be had ends the program with run-time error 203, so HeapGet
// never returns null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <source_location>

struct HeapState {
  std::size_t InUse = 0;
  // The most that may be in use at once (tests lower it; by default it is
  // large enough never to be reached).
  std::size_t Budget = SIZE_MAX;
};

extern HeapState Heap;

// A zero-filled block of `size` bytes.
void* HeapGet(std::size_t size,
              const std::source_location& where = std::source_location::current());
void HeapRelease(void* block, std::size_t size);

std::size_t HeapInUse();
void SetHeapBudget(std::size_t bytes);
// The budget of a program's start. Blocks still held count on: they are
// their holders' to give back.
void ResetHeapBudget();
