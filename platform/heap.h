// The run-time heap: blocks for callers that must not fail quietly. A block
// that cannot be had ends the program with run-time error 203.
#pragma once

#include <cstddef>
#include <source_location>

void* HeapGet(std::size_t size,
              const std::source_location& where = std::source_location::current());
void HeapRelease(void* block, std::size_t size);

// Bytes in use, and the most that may be in use at once (tests lower it;
// by default it is large enough never to be reached).
std::size_t HeapInUse();
void SetHeapBudget(std::size_t bytes);
